// "CpuSetup" into the power-management, ratio, power-limit and domain blocks. Power values are
// stored in milliwatts in Setup and in 1/8 W in the blocks.
#pragma once

#include "module/policy/cpu_policy_rows.h"

// The ratio block holds 40 ratios; a larger count from Setup is held to that.
inline constexpr uint16_t CpuRatioArrayLength = 40;
inline constexpr uint16_t CpuSecondRatioArrayLength = 16;

inline constexpr PolicyRow CpuPowerRows[] = {
    {&CpuPowerMgmtBlockGuid, AtBit(0x1C, 21), Cpu(0x16)},
    {&CpuPowerMgmtBlockGuid, AtBit(0x1C, 7), Cpu(0x1D)},
    {&CpuRatioBlockGuid, AtBit(0x74, 0), Cpu(0x45)},
    {&CpuRatioBlockGuid, AtBit(0x74, 1), Constant(0), WhenEither(IsEqual(Cpu(0x45), 1), IsEqual(Setup(0x609), 1))},
    {&CpuRatioBlockGuid, AtBit(0x74, 1), Cpu(0x46), WhenNeither(IsEqual(Cpu(0x45), 1), IsEqual(Setup(0x609), 1))},
    // Three power groups of 8 bytes from 0x5C; Setup keeps them 10 bytes apart.
    {&CpuRatioBlockGuid, AtWord(0x60, 8), EighthWatts(CpuD(0x5B, 10)), {}, Times(3)},
    {&CpuRatioBlockGuid, AtWord(0x62, 8), EighthWatts(CpuD(0x5F, 10)), {}, Times(3)},
    {&CpuRatioBlockGuid, AtByte(0x5C, 8), Cpu(0x63, 10), {}, Times(3)},
    {&CpuRatioBlockGuid, AtByte(0x5D, 8), Cpu(0x64, 10), {}, Times(3)},
    {&CpuPowerMgmtBlockGuid, AtWord(0x2C), EighthWatts(CpuD(0x17)), When(IsNotZero(Cpu(0x1B)))},
    {&CpuPowerMgmtBlockGuid, AtDword(0x34), Cpu(0x1C), When(IsNotZero(Cpu(0x1B)))},
    {&CpuPowerMgmtBlockGuid, AtWord(0x2E), EighthWatts(CpuD(0x1E))},
    {&CpuPowerMgmtBlockGuid, AtBit(0x1C, 8), Cpu(0x30)},
    {&CpuPowerMgmtBlockGuid, AtWord(0x30), EighthWatts(CpuD(0x23)), When(IsNotZero(Cpu(0x22)))},
    {&CpuPowerMgmtBlockGuid, AtDword(0x38), Cpu(0x27), When(IsNotZero(Cpu(0x22)))},
    {&CpuPowerMgmtBlockGuid, AtBits(0x1C, 9, 16), Cpu(0x28), When(IsNotZero(Cpu(0x22)))},
    {&CpuPowerMgmtBlockGuid, AtBit(0x1C, 17), Cpu(0x29), When(IsNotZero(Cpu(0x22)))},
    {&CpuPowerMgmtBlockGuid, AtWord(0x32), EighthWatts(CpuD(0x2B)), When(IsNotZero(Cpu(0x2A)))},
    {&CpuPowerMgmtBlockGuid, AtBit(0x1C, 18), Cpu(0x2F), When(IsNotZero(Cpu(0x2A)))},
    {&CpuPowerLimitBlockGuid, AtBit(0x1C, 0), Cpu(0x31)},
    {&CpuPowerLimitBlockGuid, AtBit(0x1C, 9), Cpu(0x37)},
    {&CpuPowerLimitBlockGuid, AtWord(0x20), EighthWatts(CpuD(0x32))},
    {&CpuPowerLimitBlockGuid, AtBits(0x1C, 1, 8), Cpu(0x36)},
    {&CpuPowerLimitBlockGuid, AtWord(0x22), EighthWatts(CpuD(0x38))},
    {&CpuPowerMgmtBlockGuid, AtBits(0x1C, 5, 6), Cpu(0x4A)},
    {&CpuPowerMgmtBlockGuid, AtBits(0x1C, 3, 4), Cpu(0x0B)},
    {&CpuPowerMgmtBlockGuid, AtBit(0x1C, 22), Cpu(0x171)},
    {&CpuPowerMgmtBlockGuid, AtByteBit(0x29, 0), Cpu(0x0C)},
    {&CpuPowerMgmtBlockGuid, AtByteBit(0x29, 2), Cpu(0x0E)},
    {&CpuPowerMgmtBlockGuid, AtByteBit(0x29, 3), Cpu(0x0F)},
    {&CpuPowerMgmtBlockGuid, AtByteBit(0x29, 4), Cpu(0x10)},
    {&CpuPowerMgmtBlockGuid, AtByteBit(0x29, 5), Cpu(0x11)},
    {&CpuPowerMgmtBlockGuid, AtByteBit(0x29, 6), Cpu(0x12)},
    {&CpuPowerMgmtBlockGuid, AtBit(0x1C, 23), Cpu(0x191)},
    // The lowest ratio may not fall below what the part can run at.
    {&CpuRatioBlockGuid, AtByte(0x1C), LargerOf(Cpu(0x81), Context(CpuMaxEfficiencyRatio))},
    {&CpuRatioBlockGuid, AtByte(0x1D), SmallerOf(Cpu(0x80), Constant(CpuRatioArrayLength))},
    {&CpuRatioBlockGuid, AtByte(0x24, 1), Cpu(0x81, 1), {}, UpTo(Cpu(0x80), CpuRatioArrayLength)},
    {&CpuRatioBlockGuid, AtByte(0x4C, 1), Cpu(0xA9, 1), When(IsAbove(Cpu(0x80), 16)), Times(CpuSecondRatioArrayLength)},
    // A Setup turbo ratio below the part's maximum non-turbo ratio would throttle it: the part's
    // own limit from MSR 0x1AD stays.
    {&CpuPowerMgmtBlockGuid, AtByte(0x20, 1), Cpu(0xD6, 1), When(IsAtLeast(Cpu(0xD6, 1), Context(CpuMaxNonTurboRatio))), Times(8)},
    {&CpuPowerMgmtBlockGuid, AtByte(0x2A), Cpu(0x179)},
    {&CpuPowerMgmtBlockGuid, AtByte(0x2B), Cpu(0x17B)},
    {&CpuDomainBlockGuid, AtByte(0x20), Cpu(0xF4)},
    {&CpuDomainBlockGuid, AtWord(0xB8), SignedBy(CpuW(0xF5), Cpu(0xF7))},
    {&CpuPowerLimitBlockGuid, AtWord(0x24), CpuW(0xF8)},
    {&CpuDomainBlockGuid, AtWord(0x24), CpuW(0x166)},
    {&CpuDomainBlockGuid, AtByte(0x22), Cpu(0x168)},
    {&CpuDomainBlockGuid, AtBit(0x1C, 3), Cpu(0x16C)},
    {&CpuDomainBlockGuid, AtWord(0xB4), CpuW(0x16D)},
    {&CpuDomainBlockGuid, AtWord(0xB6), CpuW(0x16F)},

    // Element 0 of the five-element domain arrays; the other elements keep their defaults.
    {&CpuDomainBlockGuid, AtByte(0x96), Cpu(0xFA), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtWord(0x46), CpuW(0xFF), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtWord(0x50), CpuW(0x101), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtWord(0x5A), CpuW(0x103), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtByte(0x8C), Cpu(0x105), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtByte(0x91), Cpu(0x106), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtWord(0x82), Cpu(0x107), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtWord(0x64), SignedBy(CpuW(0x109), Cpu(0x10B)), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtWord(0x6E), CpuW(0x10C), WhenBoth(IsNotZero(Cpu(0xFA)), IsNotZero(CpuW(0x10C)))},
    {&CpuDomainBlockGuid, AtWord(0x28), CpuW(0x10E), WhenBoth(IsNotZero(Cpu(0xFA)), IsNotZero(CpuW(0x10E)))},
    {&CpuDomainBlockGuid, AtDword(0xBC), CpuD(0x111), WhenBoth(IsNotZero(Cpu(0xFA)), IsNotZero(CpuW(0x10E)))},
    {&CpuDomainBlockGuid, AtByte(0x9B), Cpu(0x110), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtByte(0xA5), Cpu(0x115), When(IsNotZero(Cpu(0xFA)))},
    {&CpuDomainBlockGuid, AtWord(0x32), CpuW(0xFB), When(IsNotZero(CpuW(0xFB)))},
    {&CpuDomainBlockGuid, AtWord(0x3C), CpuW(0xFD), When(IsNotZero(CpuW(0xFD)))},
    {&CpuDomainBlockGuid, AtByte(0xAA), Cpu(0x16A)},
    {&CpuDomainBlockGuid, AtByte(0xAF), Cpu(0x16B)},

    {&CpuDomainBlockGuid, AtBit(0x1C, 0), Cpu(0x169)},
    {&CpuDomainBlockGuid, AtByte(0xD8), Cpu(0x197)},
    {&CpuDomainBlockGuid, AtByte(0xD9), Cpu(0x198)},
    {&CpuDomainBlockGuid, AtByte(0xDA), Cpu(0x199)},
};
static_assert(PolicyRowsWellFormed(CpuPowerRows, VariableMask(PolicyVariable::Cpu) | VariableMask(PolicyVariable::Setup),
                                   CpuContextCount));
