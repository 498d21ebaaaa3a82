// The board's own processor power settings, which win over what Setup asked for: the power limits
// and time windows this board's cooling and voltage regulators are built for. Power figures are in
// milliwatts; the blocks take eighths of a watt (value / 125).
#pragma once

#include "module/board_policy/board_blocks.h"

// The packed 36-byte record of the board's power settings, field by field (record offsets in the
// comments).
struct BoardPowerTable {
  uint32_t Power1;              // 0x00: CpuPowerMgmtBlock word 0x2C
  uint32_t Power2;              // 0x04: if not 0, CpuPowerMgmtBlock word 0x2E and its enable, dword 0x1C bit 7
  uint32_t Power3;              // 0x08: CpuPowerMgmtBlock word 0x30
  uint32_t Power4;              // 0x0C: CpuPowerMgmtBlock word 0x32
  uint32_t LimitPower1;         // 0x10: if not 0, CpuPowerLimitBlock word 0x20, its enable (bit 0) and setting
  uint32_t LimitPower2;         // 0x14: if not 0, CpuPowerLimitBlock word 0x22 and its enable, dword 0x1C bit 9
  uint16_t LimitPower3Watts;    // 0x18: whole watts; CpuPowerLimitBlock word 0x24 takes them in eighths
  uint32_t Power1Setting;       // 0x1A: CpuPowerMgmtBlock dword 0x34
  uint32_t Power3Setting;       // 0x1E: CpuPowerMgmtBlock dword 0x38
  uint8_t Power3Bits;           // 0x22: CpuPowerMgmtBlock dword 0x1C bits 9-16
  uint8_t LimitPower1Setting;   // 0x23: CpuPowerLimitBlock dword 0x1C bits 1-8, with LimitPower1
};

inline constexpr BoardPowerTable BoardPowerSettings = {10000, 20000, 102000, 60000, 0, 55000, 106, 28, 64, 4, 0};

// One CpuRatioBlock record: two bytes and two power figures in milliwatts.
struct BoardRatioRecord {
  uint8_t First;
  uint8_t Second;
  uint16_t PowerA;
  uint16_t PowerB;
};

inline constexpr BoardRatioRecord BoardPowerTable2[3] = {
    {0x1C, 0, 10000, 20000},
    {0x1C, 0, 10000, 20000},
    {0x1C, 0, 10000, 20000},
};

inline constexpr uint32_t MilliwattsPerEighth = 125;

constexpr uint16_t WattEighths(uint32_t milliwatts) { return static_cast<uint16_t>(milliwatts / MilliwattsPerEighth); }

// CpuPowerMgmtBlock fields.
inline constexpr uint16_t PowerMgmtFlags = 0x1C;
inline constexpr uint8_t PowerMgmtPower2Enable = 7;
inline constexpr uint32_t PowerMgmtPower3BitsMask = 0xFFu << 9;
inline constexpr uint16_t PowerMgmtClearByte = 0x28;
inline constexpr uint16_t PowerMgmtPower1Word = 0x2C;
inline constexpr uint16_t PowerMgmtPower2Word = 0x2E;
inline constexpr uint16_t PowerMgmtPower3Word = 0x30;
inline constexpr uint16_t PowerMgmtPower4Word = 0x32;
inline constexpr uint16_t PowerMgmtPower1SettingDword = 0x34;
inline constexpr uint16_t PowerMgmtPower3SettingDword = 0x38;

// CpuPowerLimitBlock fields.
inline constexpr uint16_t PowerLimitFlags = 0x1C;
inline constexpr uint8_t PowerLimitPower1Enable = 0;
inline constexpr uint32_t PowerLimitPower1SettingMask = 0xFFu << 1;
inline constexpr uint8_t PowerLimitPower2Enable = 9;
inline constexpr uint16_t PowerLimitPower1Word = 0x20;
inline constexpr uint16_t PowerLimitPower2Word = 0x22;
inline constexpr uint16_t PowerLimitPower3Word = 0x24;

// CpuRatioBlock fields, record k at 8·k.
inline constexpr uint16_t BoardRatioRecordStride = 8;
inline constexpr uint16_t BoardRatioFirstByte = 0x5C;
inline constexpr uint16_t BoardRatioSecondByte = 0x5D;
inline constexpr uint16_t BoardRatioPowerAWord = 0x60;
inline constexpr uint16_t BoardRatioPowerBWord = 0x62;
inline constexpr uint16_t BoardRatioFlags = 0x74;

// The record's fields in their destinations, in the record's order; a power figure of 0 leaves its
// field and its enable as the silicon code set them.
inline constexpr BoardFieldRow BoardPowerRows[] = {
    SetWord(CpuPowerMgmtBlockId, PowerMgmtPower1Word, WattEighths(BoardPowerSettings.Power1)),
    OnlyIf(BoardPowerSettings.Power2 != 0, SetBit(CpuPowerMgmtBlockId, PowerMgmtFlags, PowerMgmtPower2Enable, true)),
    OnlyIf(BoardPowerSettings.Power2 != 0,
           SetWord(CpuPowerMgmtBlockId, PowerMgmtPower2Word, WattEighths(BoardPowerSettings.Power2))),
    SetWord(CpuPowerMgmtBlockId, PowerMgmtPower3Word, WattEighths(BoardPowerSettings.Power3)),
    SetWord(CpuPowerMgmtBlockId, PowerMgmtPower4Word, WattEighths(BoardPowerSettings.Power4)),
    OnlyIf(BoardPowerSettings.LimitPower1 != 0, SetBit(CpuPowerLimitBlockId, PowerLimitFlags, PowerLimitPower1Enable, true)),
    OnlyIf(BoardPowerSettings.LimitPower1 != 0,
           SetWord(CpuPowerLimitBlockId, PowerLimitPower1Word, WattEighths(BoardPowerSettings.LimitPower1))),
    OnlyIf(BoardPowerSettings.LimitPower1 != 0,
           SetBits(CpuPowerLimitBlockId, PowerLimitFlags, PowerLimitPower1SettingMask,
                   uint32_t{BoardPowerSettings.LimitPower1Setting} << 1)),
    OnlyIf(BoardPowerSettings.LimitPower2 != 0, SetBit(CpuPowerLimitBlockId, PowerLimitFlags, PowerLimitPower2Enable, true)),
    OnlyIf(BoardPowerSettings.LimitPower2 != 0,
           SetWord(CpuPowerLimitBlockId, PowerLimitPower2Word, WattEighths(BoardPowerSettings.LimitPower2))),
    SetWord(CpuPowerLimitBlockId, PowerLimitPower3Word, static_cast<uint16_t>(BoardPowerSettings.LimitPower3Watts * 8u)),
    SetDword(CpuPowerMgmtBlockId, PowerMgmtPower1SettingDword, BoardPowerSettings.Power1Setting),
    SetDword(CpuPowerMgmtBlockId, PowerMgmtPower3SettingDword, BoardPowerSettings.Power3Setting),
    SetBits(CpuPowerMgmtBlockId, PowerMgmtFlags, PowerMgmtPower3BitsMask, uint32_t{BoardPowerSettings.Power3Bits} << 9),
    SetByte(CpuPowerMgmtBlockId, PowerMgmtClearByte, 0),
};
static_assert(BoardFieldRowsFit(BoardPowerRows));

inline constexpr UINTN BoardRatioRecordCount = sizeof(BoardPowerTable2) / sizeof(BoardPowerTable2[0]);
inline constexpr UINTN BoardRatioRowsPerRecord = 4;

// Each record's four fields, record by record, then the flag that tells the silicon code the
// records are set.
constexpr std::array<BoardFieldRow, BoardRatioRecordCount * BoardRatioRowsPerRecord + 1> MakeBoardRatioRows() {
  std::array<BoardFieldRow, BoardRatioRecordCount * BoardRatioRowsPerRecord + 1> rows{};
  UINTN n = 0;
  for (UINTN k = 0; k < BoardRatioRecordCount; ++k) {
    const BoardRatioRecord& record = BoardPowerTable2[k];
    const auto at = static_cast<uint16_t>(BoardRatioRecordStride * k);
    rows[n++] = SetByte(CpuRatioBlockId, BoardRatioFirstByte + at, record.First);
    rows[n++] = SetByte(CpuRatioBlockId, BoardRatioSecondByte + at, record.Second);
    rows[n++] = SetWord(CpuRatioBlockId, BoardRatioPowerAWord + at, WattEighths(record.PowerA));
    rows[n++] = SetWord(CpuRatioBlockId, BoardRatioPowerBWord + at, WattEighths(record.PowerB));
  }
  rows[n] = SetBit(CpuRatioBlockId, BoardRatioFlags, 0, true);
  return rows;
}

inline constexpr auto BoardRatioRows = MakeBoardRatioRows();
static_assert(BoardFieldRowsFit(BoardRatioRows));

// CpuPowerMgmtBlock and CpuPowerLimitBlock from BoardPowerSettings; byte 0x28 of the first cleared.
void ApplyBoardPowerTable(PolicyTable* table);
// CpuRatioBlock from BoardPowerTable2, and bit 0 of its dword 0x74 set.
void ApplyBoardPowerTable2(PolicyTable* table);
