/*
 * Copies the board's constant power figures into three processor policy blocks, converting
 * milliwatts to eighths of a watt on the way. ApplyBoardPowerTable fills the management and limit
 * blocks, where a zero in some figures means leaving the block's own value alone;
 * ApplyBoardPowerTable2 fills the ratio block's records. Both rely on the block writers to skip a
 * missing block.
 */
#include "module/board_policy/board_power_tables.h"

#include "module/board_policy/board_blocks.h"

namespace {

constexpr uint32_t MilliwattsPerEighth = 125;

// Division drops any remainder below 125 mW, and the result must fit 16 bits, which holds up to
// 8191999 mW. For example, 102000 mW becomes 816.
uint16_t Eighths(uint32_t milliwatts) { return static_cast<uint16_t>(milliwatts / MilliwattsPerEighth); }

// CpuPowerMgmtBlock fields.
constexpr UINTN MgmtFlags = 0x1C;
constexpr uint8_t MgmtPower2Enable = 7;
constexpr uint32_t MgmtPower3BitsMask = 0xFFu << 9;
constexpr UINTN MgmtClearByte = 0x28;
constexpr UINTN MgmtPower1Word = 0x2C;
constexpr UINTN MgmtPower2Word = 0x2E;
constexpr UINTN MgmtPower3Word = 0x30;
constexpr UINTN MgmtPower4Word = 0x32;
constexpr UINTN MgmtPower1SettingDword = 0x34;
constexpr UINTN MgmtPower3SettingDword = 0x38;

// CpuPowerLimitBlock fields.
constexpr UINTN LimitFlags = 0x1C;
constexpr uint8_t LimitPower1Enable = 0;
constexpr uint32_t LimitPower1SettingMask = 0xFFu << 1;
constexpr uint8_t LimitPower2Enable = 9;
constexpr UINTN LimitPower1Word = 0x20;
constexpr UINTN LimitPower2Word = 0x22;
constexpr UINTN LimitPower3Word = 0x24;

// CpuRatioBlock fields, record k at 8·k.
constexpr UINTN RatioRecordStride = 8;
constexpr UINTN RatioFirstByte = 0x5C;
constexpr UINTN RatioSecondByte = 0x5D;
constexpr UINTN RatioPowerAWord = 0x60;
constexpr UINTN RatioPowerBWord = 0x62;
constexpr UINTN RatioFlags = 0x74;

}  // namespace

void ApplyBoardPowerTable(PolicyTable* table) {
  const BoardPowerTable& power = BoardPowerSettings;
  uint8_t* const mgmt = BoardBlock(table, CpuPowerMgmtBlockId);
  uint8_t* const limit = BoardBlock(table, CpuPowerLimitBlockId);

  WriteBlockWord(mgmt, MgmtPower1Word, Eighths(power.Power1));
  // A zero here would leave both the enable bit and the word as earlier policy steps set them; it
  // does not switch the limit off. The present 20000 sets bit 7 and writes 160.
  if (power.Power2 != 0) {
    WriteBlockBit(mgmt, MgmtFlags, MgmtPower2Enable, true);
    WriteBlockWord(mgmt, MgmtPower2Word, Eighths(power.Power2));
  }
  WriteBlockWord(mgmt, MgmtPower3Word, Eighths(power.Power3));
  WriteBlockWord(mgmt, MgmtPower4Word, Eighths(power.Power4));
  // LimitPower1 is 0 in the present table, so the block keeps its word, enable bit and setting
  // bits. The setting is written only together with the limit it belongs to.
  if (power.LimitPower1 != 0) {
    WriteBlockBit(limit, LimitFlags, LimitPower1Enable, true);
    WriteBlockWord(limit, LimitPower1Word, Eighths(power.LimitPower1));
    WriteBlockBits(limit, LimitFlags, LimitPower1SettingMask, uint32_t{power.LimitPower1Setting} << 1);
  }
  if (power.LimitPower2 != 0) {
    WriteBlockBit(limit, LimitFlags, LimitPower2Enable, true);
    WriteBlockWord(limit, LimitPower2Word, Eighths(power.LimitPower2));
  }
  // This figure is in whole watts, so it is multiplied instead of going through Eighths: 106
  // becomes 848.
  WriteBlockWord(limit, LimitPower3Word, static_cast<uint16_t>(power.LimitPower3Watts * 8u));
  WriteBlockDword(mgmt, MgmtPower1SettingDword, power.Power1Setting);
  WriteBlockDword(mgmt, MgmtPower3SettingDword, power.Power3Setting);
  // The masked write keeps the enable bit 7 set above in the same dword. The value 64 shifted by 9
  // gives 0x8000, inside the mask 0x1FE00.
  WriteBlockBits(mgmt, MgmtFlags, MgmtPower3BitsMask, uint32_t{power.Power3Bits} << 9);
  WriteBlockByte(mgmt, MgmtClearByte, 0);
}

void ApplyBoardPowerTable2(PolicyTable* table) {
  uint8_t* const ratio = BoardBlock(table, CpuRatioBlockId);
  // The last record, k = 2, starts at 0x6C and its second power word ends at 0x73, directly before
  // the flags dword at 0x74. A fourth record would overwrite those flags.
  for (UINTN k = 0; k < sizeof(BoardPowerTable2) / sizeof(BoardPowerTable2[0]); ++k) {
    const BoardRatioRecord& record = BoardPowerTable2[k];
    const UINTN at = RatioRecordStride * k;
    WriteBlockByte(ratio, RatioFirstByte + at, record.First);
    WriteBlockByte(ratio, RatioSecondByte + at, record.Second);
    WriteBlockWord(ratio, RatioPowerAWord + at, Eighths(record.PowerA));
    WriteBlockWord(ratio, RatioPowerBWord + at, Eighths(record.PowerB));
  }
  WriteBlockBit(ratio, RatioFlags, 0, true);
}
