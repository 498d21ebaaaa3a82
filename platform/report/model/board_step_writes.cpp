#include "platform/report/model/board_step_writes.h"

#include <array>
#include <cstring>
#include <vector>

#include "module/board_policy/board_power_tables.h"
#include "module/board_policy/board_setup_bytes.h"
#include "module/board_policy/port_byte_tables.h"
#include "platform/report/model/policy_sources.h"

namespace platform {
namespace {

constexpr uint16_t Eighths(uint32_t milliwatts) { return static_cast<uint16_t>(milliwatts / 125u); }

constexpr BoardStepWrite Fixed(BoardFieldRow row) { return {row, true}; }
constexpr BoardStepWrite Computed(BoardFieldRow row) { return {row, false}; }

constexpr const BoardPowerTable& Power = BoardPowerSettings;
constexpr ConfigBlockId Mgmt = CpuPowerMgmtBlockId;
constexpr ConfigBlockId Limit = CpuPowerLimitBlockId;
constexpr ConfigBlockId General = PchGeneralBlockId;

constexpr BoardStepWrite FixedWrites[] = {
    // The power settings: CpuPowerMgmtBlock and CpuPowerLimitBlock.
    Fixed(SetWord(Mgmt, 0x2C, Eighths(Power.Power1))),
    Fixed(OnlyIf(Power.Power2 != 0, SetBit(Mgmt, 0x1C, 7, true))),
    Fixed(OnlyIf(Power.Power2 != 0, SetWord(Mgmt, 0x2E, Eighths(Power.Power2)))),
    Fixed(SetWord(Mgmt, 0x30, Eighths(Power.Power3))),
    Fixed(SetWord(Mgmt, 0x32, Eighths(Power.Power4))),
    Fixed(OnlyIf(Power.LimitPower1 != 0, SetBit(Limit, 0x1C, 0, true))),
    Fixed(OnlyIf(Power.LimitPower1 != 0, SetWord(Limit, 0x20, Eighths(Power.LimitPower1)))),
    Fixed(OnlyIf(Power.LimitPower1 != 0, SetBits(Limit, 0x1C, 0xFFu << 1, uint32_t{Power.LimitPower1Setting} << 1))),
    Fixed(OnlyIf(Power.LimitPower2 != 0, SetBit(Limit, 0x1C, 9, true))),
    Fixed(OnlyIf(Power.LimitPower2 != 0, SetWord(Limit, 0x22, Eighths(Power.LimitPower2)))),
    Fixed(SetWord(Limit, 0x24, static_cast<uint16_t>(Power.LimitPower3Watts * 8u))),
    Fixed(SetDword(Mgmt, 0x34, Power.Power1Setting)),
    Fixed(SetDword(Mgmt, 0x38, Power.Power3Setting)),
    Fixed(SetBits(Mgmt, 0x1C, 0xFFu << 9, uint32_t{Power.Power3Bits} << 9)),
    Fixed(SetByte(Mgmt, 0x28, 0)),
    // CpuRatioBlock: the three ratio records, 8 bytes apart, and the flag that they are set.
    Fixed(SetByte(CpuRatioBlockId, 0x5C, BoardPowerTable2[0].First)),
    Fixed(SetByte(CpuRatioBlockId, 0x5D, BoardPowerTable2[0].Second)),
    Fixed(SetWord(CpuRatioBlockId, 0x60, Eighths(BoardPowerTable2[0].PowerA))),
    Fixed(SetWord(CpuRatioBlockId, 0x62, Eighths(BoardPowerTable2[0].PowerB))),
    Fixed(SetByte(CpuRatioBlockId, 0x64, BoardPowerTable2[1].First)),
    Fixed(SetByte(CpuRatioBlockId, 0x65, BoardPowerTable2[1].Second)),
    Fixed(SetWord(CpuRatioBlockId, 0x68, Eighths(BoardPowerTable2[1].PowerA))),
    Fixed(SetWord(CpuRatioBlockId, 0x6A, Eighths(BoardPowerTable2[1].PowerB))),
    Fixed(SetByte(CpuRatioBlockId, 0x6C, BoardPowerTable2[2].First)),
    Fixed(SetByte(CpuRatioBlockId, 0x6D, BoardPowerTable2[2].Second)),
    Fixed(SetWord(CpuRatioBlockId, 0x70, Eighths(BoardPowerTable2[2].PowerA))),
    Fixed(SetWord(CpuRatioBlockId, 0x72, Eighths(BoardPowerTable2[2].PowerB))),
    Fixed(SetBit(CpuRatioBlockId, 0x74, 0, true)),
    // The root ports' board byte, i + 4 for port i.
    Fixed(SetByte(PchRootPortBlockId, 0x3D + RootPortStride * 0, 4)),
    Fixed(SetByte(PchRootPortBlockId, 0x3D + RootPortStride * 1, 5)),
    Fixed(SetByte(PchRootPortBlockId, 0x3D + RootPortStride * 2, 6)),
    Fixed(SetByte(PchRootPortBlockId, 0x3D + RootPortStride * 3, 7)),
    Fixed(SetByte(PchRootPortBlockId, 0x3D + RootPortStride * 4, 8)),
    Fixed(SetByte(PchRootPortBlockId, 0x3D + RootPortStride * 5, 9)),
    Fixed(SetByte(PchRootPortBlockId, 0x3D + RootPortStride * 6, 10)),
    Fixed(SetByte(PchRootPortBlockId, 0x3D + RootPortStride * 7, 11)),
    // PchGeneralBlock: the device settings, then the selection bits and option clears.
    Fixed(KeepAndSet(General, 0x20, 0xFFF4413F, 0x00044130)),
    Fixed(SetByte(General, 0x2C, 0)),
    Fixed(SetBit(General, GeneralOptions, 0, false)),
    Computed(SetBit(General, GeneralSelection, GeneralSelectionA, false)),
    Fixed(SetBit(General, GeneralSelection, GeneralSelectionB, false)),
    Fixed(SetBits(General, GeneralOptions, 0x7u << 2, 0)),
    // PchPinPortBlock's flag; its port bytes follow below.
    Fixed(SetBit(PchPinPortBlockId, 0x1C, 0, false)),
    // PchSeriesPortBlock from PchSetup's port choice and Setup's six flags.
    Computed(SetByte(PchSeriesPortBlockId, 0x1C, 0)),
    Computed(SetByte(PchSeriesPortBlockId, 0x24, 0)),
    Computed(SetBit(PchSeriesPortBlockId, 0x28, 0, false)),
    Computed(SetBit(PchSeriesPortBlockId, 0x2C, 0, false)),
    Computed(SetBit(PchSeriesPortBlockId, 0x30, 0, false)),
    Computed(SetBit(PchSeriesPortBlockId, 0x34, 0, false)),
    Computed(SetBit(PchSeriesPortBlockId, 0x38, 0, false)),
    Computed(SetBit(PchSeriesPortBlockId, 0x3C, 0, false)),
    // The pad pair's flag from Setup, the eMMC strap bit from its pad.
    Computed(SetBit(PchPadPairBlockId, 0x1C, 0, false)),
    Computed(SetBit(PchEmmcBlockId, 0x1C, 0, false)),
    // PchPadSelectBlock: bytes on, then bytes off.
    Fixed(SetByte(PchPadSelectBlockId, 0x34, 1)),
    Fixed(SetByte(PchPadSelectBlockId, 0x40, 1)),
    Fixed(SetByte(PchPadSelectBlockId, 0x4C, 1)),
    Fixed(SetByte(PchPadSelectBlockId, 0x58, 0)),
    Fixed(SetByte(PchPadSelectBlockId, 0x64, 0)),
    Fixed(SetByte(PchPadSelectBlockId, 0x70, 0)),
    Fixed(SetByte(PchPadSelectBlockId, 0x94, 0)),
    Fixed(SetByte(PchPadSelectBlockId, 0xB0, 0)),
    Fixed(SetByte(PchPadSelectBlockId, 0xCC, 0)),
    Fixed(SetByte(PchPadSelectBlockId, 0x1C, 0)),
    Fixed(SetByte(PchPadSelectBlockId, 0x24, 0)),
    Fixed(SetByte(PchPadSelectBlockId, 0x2C, 0)),
    // The byte SaOptionBlock always has on for this board.
    Fixed(SetByte(SaOptionBlockId, 0x1E, 1)),
};

constexpr auto MakeWrites() {
  std::array<BoardStepWrite, std::size(FixedWrites) + BoardPortByteRows.size()> writes{};
  size_t n = 0;
  for (const BoardStepWrite& write : FixedWrites) writes[n++] = write;
  for (const BoardFieldRow& row : BoardPortByteRows) writes[n++] = Fixed(row);
  return writes;
}

constexpr auto Writes = MakeWrites();

consteval bool EveryWriteFits() {
  for (const BoardStepWrite& write : Writes)
    if (!BoardFieldRowFits(write.row)) return false;
  return true;
}
static_assert(EveryWriteFits(), "every board-step write names a post-memory block and fits it");

// The bits each byte of each block gets from the board step.
using WrittenBits = std::array<std::vector<uint8_t>, ConfigBlockIdCount>;

WrittenBits CollectBits() {
  WrittenBits bits;
  for (const BoardStepWrite& write : Writes) {
    const BoardFieldRow& row = write.row;
    std::vector<uint8_t>& block = bits[row.Block];
    for (unsigned k = 0; k < row.Count; ++k) {
      const size_t at = row.Offset + size_t{row.Stride} * k;
      if (block.size() < at + row.Width) block.resize(at + row.Width);
      for (unsigned b = 0; b < row.Width; ++b) block[at + b] |= static_cast<uint8_t>(row.Mask >> (8 * b));
    }
  }
  return bits;
}

}  // namespace

std::span<const BoardStepWrite> BoardStepWrites() { return Writes; }

BoardStepOverwrite BoardStepOverwriteOf(PolicyStage table, const EFI_GUID& block, uint32_t offset, uint8_t width) {
  static const WrittenBits bits = CollectBits();
  const ConfigBlockInfo* const info = FindConfigBlockInfo(block);
  if (info == nullptr || info->Table != table || table != PolicyStage::PostMem) return BoardStepOverwrite::None;
  const std::vector<uint8_t>& written = bits[info->Id];
  // Only the bytes the rows wrote count: a field the rule found may span bytes of other writers.
  const std::vector<uint32_t> rowBytes = RowWrittenBytes(table, block, offset, width);
  bool any = false, all = !rowBytes.empty();
  for (const uint32_t at : rowBytes) {
    const uint8_t byte = at < written.size() ? written[at] : 0;
    any = any || byte != 0;
    all = all && byte == 0xFF;
  }
  return all ? BoardStepOverwrite::All : any ? BoardStepOverwrite::Some : BoardStepOverwrite::None;
}

}  // namespace platform
