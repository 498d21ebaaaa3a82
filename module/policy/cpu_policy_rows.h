// "CpuSetup" and the processor's own ratio registers into the CPU blocks: the rows of the standard
// CPU update that come before its power and ratio part.
#pragma once

#include "module/policy/policy_rows.h"

// Values the CPU updates read from model-specific registers before running their rows.
enum CpuContextIndex : uint32_t {
  CpuMaxNonTurboRatio = 0,   // MSR 0xCE bits 8-15
  CpuMaxEfficiencyRatio = 1, // MSR 0xCE bits 40-47
  CpuTurboRatio0 = 2,        // MSR 0x1AD byte 0; bytes 1-7 follow
  CpuContextCount = CpuTurboRatio0 + 8,
};

inline constexpr uint32_t CpuTurboRatioLimitMsr = 0x1AD;
inline constexpr uint32_t CpuPlatformInfoMsr = 0xCE;
inline constexpr uint32_t CpuCoreThreadCountMsr = 0x35;

inline constexpr PolicyRow CpuPolicyRows[] = {
    {CpuOptionBlockId, AtBit(0x28, 0), Cpu(0xBA)},
    {CpuOptionBlockId, AtBit(0x28, 1), Cpu(0xC1)},
    // Cpu[0x177] = 0 clears both bits; 1 lets Cpu[0x178] choose bit 4 (0) or bit 3 (1); any other
    // value of either byte leaves the bits as the silicon code set them.
    {CpuOptionBlockId, AtBits(0x28, 3, 4), Constant(0), When(IsEqual(Cpu(0x177), 0))},
    {CpuOptionBlockId, AtBits(0x28, 3, 4), Constant(0b10), WhenBoth(IsEqual(Cpu(0x177), 1), IsEqual(Cpu(0x178), 0))},
    {CpuOptionBlockId, AtBits(0x28, 3, 4), Constant(0b01), WhenBoth(IsEqual(Cpu(0x177), 1), IsEqual(Cpu(0x178), 1))},

    {CpuPowerMgmtBlockId, AtByte(0x28), Cpu(0x7F)},
    {CpuPowerMgmtBlockId, AtDword(0x3C), CpuD(0x116)},
    {CpuPowerMgmtBlockId, AtBit(0x1C, 19), Cpu(0x11A)},
    {CpuPowerMgmtBlockId, AtBit(0x1C, 20), Cpu(0x11B)},
    // The part's own turbo ratio limits; the power rows replace those that Setup raises.
    {CpuPowerMgmtBlockId, AtByte(0x20, 1), Context(CpuTurboRatio0, 1), {}, Times(8)},
};
static_assert(PolicyRowsWellFormed(CpuPolicyRows, VariableMask(PolicyVariable::Cpu), CpuContextCount));
