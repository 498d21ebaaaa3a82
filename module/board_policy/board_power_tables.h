// The board's own processor power settings, which win over what Setup asked for: the power limits
// and time windows this board's cooling and voltage regulators are built for. Power figures are in
// milliwatts; the blocks take eighths of a watt (value / 125).
#pragma once

#include "module/policy/config_block.h"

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

// CpuPowerMgmtBlock and CpuPowerLimitBlock from BoardPowerSettings; byte 0x28 of the first cleared.
void ApplyBoardPowerTable(PolicyTable* table);
// CpuRatioBlock from BoardPowerTable2, and bit 0 of its dword 0x74 set.
void ApplyBoardPowerTable2(PolicyTable* table);
