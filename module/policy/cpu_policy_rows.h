// "CpuSetup" and the processor's own ratio registers into CpuOptionBlock and CpuPowerMgmtBlock:
// the rows of the standard CPU update that come before its power and ratio part, the names of the
// CpuPowerMgmtBlock fields that both parts write, and the context values both compare with.
//
// Fields whose meaning the platform's documentation does not give are named after their role in
// their block as far as it goes: a flag or bit range of a flag dword by its bit numbers, a power
// value (milliwatts in Setup, eighths of a watt in the block) by its place among the block's power
// values, together with the switch that enables it and the settings that go with it. A Setup
// option is named after the field it sets.
#pragma once

#include "module/policy/policy_rows.h"

// ---- Context values ----
enum CpuContextIndex : uint32_t {
  CpuMaxNonTurboRatio = 0,    // MSR 0xCE bits 8-15
  CpuMaxEfficiencyRatio = 1,  // MSR 0xCE bits 40-47
  CpuTurboRatio0 = 2,         // MSR 0x1AD byte 0; bytes 1-7 follow
  CpuContextCount = CpuTurboRatio0 + 8,
};

inline constexpr uint32_t CpuTurboRatioLimitMsr = 0x1AD;
inline constexpr uint32_t CpuPlatformInfoMsr = 0xCE;
inline constexpr uint32_t CpuCoreThreadCountMsr = 0x35;

// ---- CpuOptionBlock ----
inline constexpr uint16_t CpuOptionFlags = 0x28;  // dword
inline constexpr RowTarget CpuOptionFlag0 = AtBit(CpuOptionFlags, 0);
inline constexpr RowTarget CpuOptionFlag1 = AtBit(CpuOptionFlags, 1);
inline constexpr RowTarget CpuOptionChoice = AtBits(CpuOptionFlags, 3, 4);  // one of two bits, or neither
inline constexpr uint32_t CpuOptionChoiceNeither = 0b00;
inline constexpr uint32_t CpuOptionChoiceBit4 = 0b10;
inline constexpr uint32_t CpuOptionChoiceBit3 = 0b01;

inline constexpr RowSource CpuSetupOptionFlag0 = Cpu(0xBA);
inline constexpr RowSource CpuSetupOptionFlag1 = Cpu(0xC1);
inline constexpr RowSource CpuSetupOptionChoiceEnable = Cpu(0x177);  // 0: neither bit; 1: the choice decides
inline constexpr RowSource CpuSetupOptionChoice = Cpu(0x178);        // 0: bit 4; 1: bit 3

// ---- CpuPowerMgmtBlock ----
inline constexpr uint16_t CpuPowerMgmtFlags = 0x1C;      // dword
inline constexpr uint16_t CpuPowerMgmtByteFlags = 0x29;  // byte
inline constexpr RowTarget CpuPowerMgmtTurboRatioLimits = AtByte(0x20, 1);  // eight ratios, as MSR 0x1AD lays them out
inline constexpr RowTarget CpuPowerMgmtByteSetting1 = AtByte(0x28);
inline constexpr RowTarget CpuPowerMgmtByteSetting2 = AtByte(0x2A);
inline constexpr RowTarget CpuPowerMgmtByteSetting3 = AtByte(0x2B);
inline constexpr RowTarget CpuPowerMgmtDwordSetting = AtDword(0x3C);
inline constexpr RowTarget CpuPowerMgmtFlag19 = AtBit(CpuPowerMgmtFlags, 19);
inline constexpr RowTarget CpuPowerMgmtFlag20 = AtBit(CpuPowerMgmtFlags, 20);

inline constexpr RowSource CpuSetupPowerMgmtByteSetting1 = Cpu(0x7F);
inline constexpr RowSource CpuSetupPowerMgmtDwordSetting = CpuD(0x116);
inline constexpr RowSource CpuSetupPowerMgmtFlag19 = Cpu(0x11A);
inline constexpr RowSource CpuSetupPowerMgmtFlag20 = Cpu(0x11B);

inline constexpr PolicyRow CpuPolicyRows[] = {
    {CpuOptionBlockId, CpuOptionFlag0, CpuSetupOptionFlag0},
    {CpuOptionBlockId, CpuOptionFlag1, CpuSetupOptionFlag1},
    // Any other value of either byte leaves the bits as the silicon code set them.
    {CpuOptionBlockId, CpuOptionChoice, Constant(CpuOptionChoiceNeither), When(IsEqual(CpuSetupOptionChoiceEnable, 0))},
    {CpuOptionBlockId, CpuOptionChoice, Constant(CpuOptionChoiceBit4), WhenBoth(IsEqual(CpuSetupOptionChoiceEnable, 1), IsEqual(CpuSetupOptionChoice, 0))},
    {CpuOptionBlockId, CpuOptionChoice, Constant(CpuOptionChoiceBit3), WhenBoth(IsEqual(CpuSetupOptionChoiceEnable, 1), IsEqual(CpuSetupOptionChoice, 1))},

    {CpuPowerMgmtBlockId, CpuPowerMgmtByteSetting1, CpuSetupPowerMgmtByteSetting1},
    {CpuPowerMgmtBlockId, CpuPowerMgmtDwordSetting, CpuSetupPowerMgmtDwordSetting},
    {CpuPowerMgmtBlockId, CpuPowerMgmtFlag19, CpuSetupPowerMgmtFlag19},
    {CpuPowerMgmtBlockId, CpuPowerMgmtFlag20, CpuSetupPowerMgmtFlag20},
    // The part's own turbo ratio limits; the power rows replace those that Setup raises.
    {CpuPowerMgmtBlockId, CpuPowerMgmtTurboRatioLimits, Context(CpuTurboRatio0, 1), {}, Times(8)},
};
static_assert(PolicyRowsWellFormed(CpuPolicyRows, VariableMask(PolicyVariable::Cpu), CpuContextCount));
