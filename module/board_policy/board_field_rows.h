// Every write of the board step into the policy blocks as data: the row tables of its fixed writes,
// which its steps run, and for each write whose value it computes (from Setup, from a strap pad) a
// row naming the field and the bits it writes, from which its code takes the field. A build's map
// file of the step therefore reads off these tables what the step writes; BoardStepRowTables lists
// them all. The other board updates that join the sequence (flash ranges, verb table, root-port
// link check, eMMC tuning values, PCI interrupts, microcode) write only under a condition, the
// board's data or a board module's answer, and keep their fields in their own files.
#pragma once

#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_power_tables.h"
#include "module/board_policy/board_setup_bytes.h"
#include "module/board_policy/port_byte_tables.h"

// ---- Computed writes ----
// The row of a write whose value is the code's: its Mask says which bits the code writes, its
// Value means nothing.
constexpr BoardFieldRow ComputedByte(ConfigBlockId block, uint16_t offset) { return SetByte(block, offset, 0); }
constexpr BoardFieldRow ComputedBit(ConfigBlockId block, uint16_t offset, uint8_t bit) {
  return SetBit(block, offset, bit, false);
}

// The field of a row at a constant offset, refused by the compiler unless it fits the catalogue.
consteval BlockField RowField(const BoardFieldRow& row) { return FieldOf(row.Block, row.Offset, row.Width); }
// The field of the k-th of a row's Count fields.
constexpr BlockField RowFieldAt(const BoardFieldRow& row, UINTN k) {
  return {row.Offset + static_cast<UINTN>(row.Stride) * k, row.Width};
}
// The lowest bit of a one-bit row.
constexpr uint8_t RowBit(const BoardFieldRow& row) {
  uint8_t bit = 0;
  while (bit < 31 && (row.Mask >> bit & 1u) == 0) ++bit;
  return bit;
}

// ---- The device update ----
// Byte 0x3D of root port i's entry: this board numbers the ports from 4.
inline constexpr uint16_t RootPortBoardByte = 0x3D;
constexpr std::array<BoardFieldRow, RootPortCount> MakeRootPortNumberRows() {
  std::array<BoardFieldRow, RootPortCount> rows{};
  for (UINTN i = 0; i < RootPortCount; ++i)
    rows[i] = SetByte(PchRootPortBlockId, static_cast<uint16_t>(RootPortBoardByte + RootPortStride * i),
                      static_cast<uint8_t>(i + 4));
  return rows;
}
inline constexpr auto RootPortNumberRows = MakeRootPortNumberRows();
static_assert(BoardFieldRowsFit(RootPortNumberRows));

// The flag that tells the silicon code the board has written its subsystem IDs, set before the
// registers are written.
inline constexpr BoardFieldRow SubsystemIdMarkRows[] = {SetByte(SiOptionBlockId, 0x1D, 1)};
static_assert(BoardFieldRowsFit(SubsystemIdMarkRows));

// PchGeneralBlock as this board's devices need it, after the root ports and subsystem IDs.
inline constexpr uint16_t GeneralFeatures = 0x20;
inline constexpr uint32_t GeneralFeaturesKept = 0xFFF4413F;
inline constexpr uint32_t GeneralFeaturesBoard = 0x00044130;
inline constexpr uint16_t GeneralClearByte = 0x2C;
inline constexpr BoardFieldRow GeneralDeviceRows[] = {
    KeepAndSet(PchGeneralBlockId, GeneralFeatures, GeneralFeaturesKept, GeneralFeaturesBoard),
    SetByte(PchGeneralBlockId, GeneralClearByte, 0),
    SetBit(PchGeneralBlockId, GeneralOptions, 0, false),
};
static_assert(BoardFieldRowsFit(GeneralDeviceRows));

// ---- The PCH step ----
inline constexpr BoardFieldRow PinPortFlagRows[] = {SetBit(PchPinPortBlockId, 0x1C, 0, false)};
static_assert(BoardFieldRowsFit(PinPortFlagRows));

// The selection from the PCH step's copies; the late step writes both bits again.
inline constexpr BoardFieldRow PchSelectionBits[] = {
    ComputedBit(PchGeneralBlockId, GeneralSelection, GeneralSelectionA),
    ComputedBit(PchGeneralBlockId, GeneralSelection, GeneralSelectionB),
};
static_assert(BoardFieldRowsFit(PchSelectionBits));

// ---- The series-port block, from PchSetup's port choice and Setup's six flags ----
inline constexpr BoardFieldRow SeriesPortChosenByte = ComputedByte(PchSeriesPortBlockId, 0x1C);
inline constexpr BoardFieldRow SeriesPortValueByte = ComputedByte(PchSeriesPortBlockId, 0x24);
inline constexpr BoardFieldRow SeriesPortFlagBits = Repeated(ComputedBit(PchSeriesPortBlockId, 0x28, 0), 6, 4);
inline constexpr BoardFieldRow SeriesPortFields[] = {SeriesPortChosenByte, SeriesPortValueByte, SeriesPortFlagBits};
static_assert(BoardFieldRowsFit(SeriesPortFields));

// ---- The late step ----
inline constexpr BoardFieldRow LateSelectionBits[] = {
    ComputedBit(PchGeneralBlockId, GeneralSelection, GeneralSelectionA),
};
static_assert(BoardFieldRowsFit(LateSelectionBits));

inline constexpr uint32_t GeneralOptionsCleared = 0x7u << 2;
inline constexpr BoardFieldRow GeneralSelectionRows[] = {
    SetBit(PchGeneralBlockId, GeneralSelection, GeneralSelectionB, false),
    SetBits(PchGeneralBlockId, GeneralOptions, GeneralOptionsCleared, 0),
};
static_assert(BoardFieldRowsFit(GeneralSelectionRows));

// Run only when the board modules ask for it (BoardListQuery and BoardSettingByte).
inline constexpr uint16_t RootPortBoardClearByte = 0x3F;
inline constexpr BoardFieldRow RootPortClearRows[] = {
    Repeated(SetByte(PchRootPortBlockId, RootPortBoardClearByte, 0), RootPortCount, RootPortStride),
};
static_assert(BoardFieldRowsFit(RootPortClearRows));

// The pad pair's flag from Setup; its tuning unless the board module answers item 0x3D with 1.
inline constexpr BoardFieldRow PadPairFlagBit = ComputedBit(PchPadPairBlockId, 0x1C, 0);
inline constexpr BoardFieldRow PadPairFields[] = {PadPairFlagBit};
static_assert(BoardFieldRowsFit(PadPairFields));
inline constexpr uint32_t PadPairBoardTuning = 0x3746E602;
inline constexpr BoardFieldRow PadPairTuningRows[] = {SetDword(PchPadPairBlockId, 0x24, PadPairBoardTuning)};
static_assert(BoardFieldRowsFit(PadPairTuningRows));

// PchPadSelectBlock bytes the board turns on, then those it turns off.
inline constexpr BoardFieldRow PadSelectionRows[] = {
    SetByte(PchPadSelectBlockId, 0x34, 1), SetByte(PchPadSelectBlockId, 0x40, 1), SetByte(PchPadSelectBlockId, 0x4C, 1),
    SetByte(PchPadSelectBlockId, 0x58, 0), SetByte(PchPadSelectBlockId, 0x64, 0), SetByte(PchPadSelectBlockId, 0x70, 0),
    SetByte(PchPadSelectBlockId, 0x94, 0), SetByte(PchPadSelectBlockId, 0xB0, 0), SetByte(PchPadSelectBlockId, 0xCC, 0),
    SetByte(PchPadSelectBlockId, 0x1C, 0), SetByte(PchPadSelectBlockId, 0x24, 0), SetByte(PchPadSelectBlockId, 0x2C, 0),
};
static_assert(BoardFieldRowsFit(PadSelectionRows));

// The eMMC strap bit from its pad, whenever the block is there.
inline constexpr BoardFieldRow EmmcStrapBit = ComputedBit(PchEmmcBlockId, 0x1C, 0);
inline constexpr BoardFieldRow EmmcFields[] = {EmmcStrapBit};
static_assert(BoardFieldRowsFit(EmmcFields));

// ---- The last write ----
// The SaOptionBlock byte this board always turns on.
inline constexpr BoardFieldRow SaOptionRows[] = {SetByte(SaOptionBlockId, 0x1E, 1)};
static_assert(BoardFieldRowsFit(SaOptionRows));

// ---- Every table above ----
enum class BoardRowUse : uint8_t {
  Always,       // run whenever the step runs, with the rows' values
  Computed,     // written whenever the step runs, with values of the code's
  Conditional,  // run only when the board's data or modules ask for it
};

struct BoardRowTable {
  const BoardFieldRow* Rows;
  UINTN Count;
  BoardRowUse Use;
};

template <UINTN N>
constexpr BoardRowTable RowTable(const BoardFieldRow (&rows)[N], BoardRowUse use) {
  return {rows, N, use};
}
template <UINTN N>
constexpr BoardRowTable RowTable(const std::array<BoardFieldRow, N>& rows, BoardRowUse use) {
  return {rows.data(), N, use};
}

// In the order the step runs them.
inline constexpr BoardRowTable BoardStepRowTables[] = {
    RowTable(BoardPowerRows, BoardRowUse::Always),
    RowTable(BoardRatioRows, BoardRowUse::Always),
    RowTable(RootPortNumberRows, BoardRowUse::Always),
    RowTable(SubsystemIdMarkRows, BoardRowUse::Always),
    RowTable(GeneralDeviceRows, BoardRowUse::Always),
    RowTable(PinPortFlagRows, BoardRowUse::Always),
    RowTable(PchSelectionBits, BoardRowUse::Computed),
    RowTable(SeriesPortFields, BoardRowUse::Computed),
    RowTable(LateSelectionBits, BoardRowUse::Computed),
    RowTable(GeneralSelectionRows, BoardRowUse::Always),
    RowTable(RootPortClearRows, BoardRowUse::Conditional),
    RowTable(PadPairFields, BoardRowUse::Computed),
    RowTable(PadPairTuningRows, BoardRowUse::Conditional),
    RowTable(BoardPortByteRows, BoardRowUse::Always),
    RowTable(PadSelectionRows, BoardRowUse::Always),
    RowTable(EmmcFields, BoardRowUse::Computed),
    RowTable(SaOptionRows, BoardRowUse::Always),
};
