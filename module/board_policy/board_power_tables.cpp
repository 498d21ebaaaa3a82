#include "module/board_policy/board_power_tables.h"

#include "module/board_policy/board_blocks.h"

namespace {

constexpr uint32_t MilliwattsPerEighth = 125;

constexpr uint16_t Eighths(uint32_t milliwatts) { return static_cast<uint16_t>(milliwatts / MilliwattsPerEighth); }

// CpuPowerMgmtBlock fields.
constexpr ConfigBlockId Mgmt = CpuPowerMgmtBlockId;
constexpr uint16_t MgmtFlags = 0x1C;
constexpr uint8_t MgmtPower2Enable = 7;
constexpr uint32_t MgmtPower3BitsMask = 0xFFu << 9;
constexpr uint16_t MgmtClearByte = 0x28;
constexpr uint16_t MgmtPower1Word = 0x2C;
constexpr uint16_t MgmtPower2Word = 0x2E;
constexpr uint16_t MgmtPower3Word = 0x30;
constexpr uint16_t MgmtPower4Word = 0x32;
constexpr uint16_t MgmtPower1SettingDword = 0x34;
constexpr uint16_t MgmtPower3SettingDword = 0x38;

// CpuPowerLimitBlock fields.
constexpr ConfigBlockId Limit = CpuPowerLimitBlockId;
constexpr uint16_t LimitFlags = 0x1C;
constexpr uint8_t LimitPower1Enable = 0;
constexpr uint32_t LimitPower1SettingMask = 0xFFu << 1;
constexpr uint8_t LimitPower2Enable = 9;
constexpr uint16_t LimitPower1Word = 0x20;
constexpr uint16_t LimitPower2Word = 0x22;
constexpr uint16_t LimitPower3Word = 0x24;

// CpuRatioBlock fields, record k at 8·k.
constexpr uint16_t RatioRecordStride = 8;
constexpr uint16_t RatioFirstByte = 0x5C;
constexpr uint16_t RatioSecondByte = 0x5D;
constexpr uint16_t RatioPowerAWord = 0x60;
constexpr uint16_t RatioPowerBWord = 0x62;
constexpr uint16_t RatioFlags = 0x74;

constexpr const BoardPowerTable& Power = BoardPowerSettings;

// The record's fields in their destinations, in the record's order; a power figure of 0 leaves its
// field and its enable as the silicon code set them.
constexpr BoardFieldRow BoardPowerRows[] = {
    SetWord(Mgmt, MgmtPower1Word, Eighths(Power.Power1)),
    OnlyIf(Power.Power2 != 0, SetBit(Mgmt, MgmtFlags, MgmtPower2Enable, true)),
    OnlyIf(Power.Power2 != 0, SetWord(Mgmt, MgmtPower2Word, Eighths(Power.Power2))),
    SetWord(Mgmt, MgmtPower3Word, Eighths(Power.Power3)),
    SetWord(Mgmt, MgmtPower4Word, Eighths(Power.Power4)),
    OnlyIf(Power.LimitPower1 != 0, SetBit(Limit, LimitFlags, LimitPower1Enable, true)),
    OnlyIf(Power.LimitPower1 != 0, SetWord(Limit, LimitPower1Word, Eighths(Power.LimitPower1))),
    OnlyIf(Power.LimitPower1 != 0,
           SetBits(Limit, LimitFlags, LimitPower1SettingMask, uint32_t{Power.LimitPower1Setting} << 1)),
    OnlyIf(Power.LimitPower2 != 0, SetBit(Limit, LimitFlags, LimitPower2Enable, true)),
    OnlyIf(Power.LimitPower2 != 0, SetWord(Limit, LimitPower2Word, Eighths(Power.LimitPower2))),
    SetWord(Limit, LimitPower3Word, static_cast<uint16_t>(Power.LimitPower3Watts * 8u)),
    SetDword(Mgmt, MgmtPower1SettingDword, Power.Power1Setting),
    SetDword(Mgmt, MgmtPower3SettingDword, Power.Power3Setting),
    SetBits(Mgmt, MgmtFlags, MgmtPower3BitsMask, uint32_t{Power.Power3Bits} << 9),
    SetByte(Mgmt, MgmtClearByte, 0),
};
static_assert(BoardFieldRowsFit(BoardPowerRows));

constexpr UINTN RatioRecordCount = sizeof(BoardPowerTable2) / sizeof(BoardPowerTable2[0]);
constexpr UINTN RatioRowsPerRecord = 4;

// Each record's four fields, record by record, then the flag that tells the silicon code the
// records are set.
constexpr std::array<BoardFieldRow, RatioRecordCount * RatioRowsPerRecord + 1> MakeBoardRatioRows() {
  std::array<BoardFieldRow, RatioRecordCount * RatioRowsPerRecord + 1> rows{};
  UINTN n = 0;
  for (UINTN k = 0; k < RatioRecordCount; ++k) {
    const BoardRatioRecord& record = BoardPowerTable2[k];
    const auto at = static_cast<uint16_t>(RatioRecordStride * k);
    rows[n++] = SetByte(CpuRatioBlockId, RatioFirstByte + at, record.First);
    rows[n++] = SetByte(CpuRatioBlockId, RatioSecondByte + at, record.Second);
    rows[n++] = SetWord(CpuRatioBlockId, RatioPowerAWord + at, Eighths(record.PowerA));
    rows[n++] = SetWord(CpuRatioBlockId, RatioPowerBWord + at, Eighths(record.PowerB));
  }
  rows[n] = SetBit(CpuRatioBlockId, RatioFlags, 0, true);
  return rows;
}

constexpr auto BoardRatioRows = MakeBoardRatioRows();
static_assert(BoardFieldRowsFit(BoardRatioRows));

}  // namespace

void ApplyBoardPowerTable(PolicyTable* table) { ApplyBoardFieldRows(table, BoardPowerRows); }

void ApplyBoardPowerTable2(PolicyTable* table) { ApplyBoardFieldRows(table, BoardRatioRows); }
