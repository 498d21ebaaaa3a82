// Pad and group references, the group table of the PCH on this board, and the validity rules that
// every pad operation applies before it touches a register.
#pragma once

#include "module/board/gpio_group_info.h"
#include "module/pi/efi_types.h"

// A pad as the PCH's pad operations name it: pad number in bits 0-8, group index in bits 16-20, the
// chipset code in bits 24-27. Written PadRef{0x07040005}.
enum class PadRef : uint32_t {};
// How board tables name a pad: the group value in bits 0-15, the pad number in bits 16-23. The two
// orders read alike as numbers and name different pads, so a board's pad reaches a pad operation
// only through PadRefFromBoard.
enum class BoardPadRef : uint32_t {};

constexpr uint32_t PadRefBits(PadRef pad) { return static_cast<uint32_t>(pad); }
// The group value of a pad: chipset code in bits 8-11, group index in bits 0-4.
constexpr uint32_t PadGroup(PadRef pad) { return (PadRefBits(pad) >> 16) & 0x0F1F; }
constexpr uint32_t GroupIndex(uint32_t group) { return group & 0x1F; }
constexpr uint32_t PadChipsetCode(PadRef pad) { return (PadRefBits(pad) >> 24) & 0xF; }
constexpr uint32_t PadNumber(PadRef pad) { return PadRefBits(pad) & 0x1FF; }
// The 32-bit per-group register that holds the pad's bit, and that bit.
constexpr uint32_t PadRegisterIndex(PadRef pad) { return PadNumber(pad) >> 5; }
constexpr uint32_t PadBit(PadRef pad) { return 1u << (PadNumber(pad) & 0x1F); }
constexpr PadRef PadRefFromBoard(BoardPadRef pad) {
  const auto value = static_cast<uint32_t>(pad);
  return PadRef{((value & 0xFFFF) << 16) | ((value >> 16) & 0xFF)};
}

struct GpioGroupTableView {
  const GpioGroupInfo* Groups;
  uint32_t Count;
};

// Table of the 0x4D80 family, else of series 3, else of any other PCH; chosen afresh each call.
GpioGroupTableView GpioGroupTable();
// The group's row, or null when its index is not below the group count.
const GpioGroupInfo* GroupInfo(uint32_t group);
// Pads in the group, 0 when its index is not below the group count.
uint32_t PadsInGroup(uint32_t group);
uint32_t LastGroupValue();
[[nodiscard]] BOOLEAN GroupAndRegisterValid(uint32_t group, uint32_t registerIndex);
[[nodiscard]] BOOLEAN PadValid(PadRef pad);
