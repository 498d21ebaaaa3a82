// "CpuSetup" into the power-management, ratio, power-limit and domain blocks. Power values are
// stored in milliwatts in Setup and in 1/8 W in the blocks.
#pragma once

#include "module/policy/cpu_policy_rows.h"

// The ratio block holds 40 ratios; a larger count from Setup is held to that.
inline constexpr uint16_t CpuRatioArrayLength = 40;
inline constexpr uint16_t CpuSecondRatioArrayLength = 16;

inline constexpr PolicyRow CpuPowerRows[] = {
    {CpuPowerMgmtBlockId, AtBit(0x1C, 21), Cpu(0x16)},
    {CpuPowerMgmtBlockId, AtBit(0x1C, 7), Cpu(0x1D)},
    {CpuRatioBlockId, AtBit(0x74, 0), Cpu(0x45)},
    {CpuRatioBlockId, AtBit(0x74, 1), Constant(0), WhenEither(IsEqual(Cpu(0x45), 1), IsEqual(Setup(0x609), 1))},
    {CpuRatioBlockId, AtBit(0x74, 1), Cpu(0x46), WhenNeither(IsEqual(Cpu(0x45), 1), IsEqual(Setup(0x609), 1))},
    // Three power groups of 8 bytes from 0x5C; Setup keeps them 10 bytes apart.
    {CpuRatioBlockId, AtWord(0x60, 8), EighthWatts(CpuD(0x5B, 10)), {}, Times(3)},
    {CpuRatioBlockId, AtWord(0x62, 8), EighthWatts(CpuD(0x5F, 10)), {}, Times(3)},
    {CpuRatioBlockId, AtByte(0x5C, 8), Cpu(0x63, 10), {}, Times(3)},
    {CpuRatioBlockId, AtByte(0x5D, 8), Cpu(0x64, 10), {}, Times(3)},
    {CpuPowerMgmtBlockId, AtWord(0x2C), EighthWatts(CpuD(0x17)), When(IsNotZero(Cpu(0x1B)))},
    {CpuPowerMgmtBlockId, AtDword(0x34), Cpu(0x1C), When(IsNotZero(Cpu(0x1B)))},
    {CpuPowerMgmtBlockId, AtWord(0x2E), EighthWatts(CpuD(0x1E))},
    {CpuPowerMgmtBlockId, AtBit(0x1C, 8), Cpu(0x30)},
    {CpuPowerMgmtBlockId, AtWord(0x30), EighthWatts(CpuD(0x23)), When(IsNotZero(Cpu(0x22)))},
    {CpuPowerMgmtBlockId, AtDword(0x38), Cpu(0x27), When(IsNotZero(Cpu(0x22)))},
    {CpuPowerMgmtBlockId, AtBits(0x1C, 9, 16), Cpu(0x28), When(IsNotZero(Cpu(0x22)))},
    {CpuPowerMgmtBlockId, AtBit(0x1C, 17), Cpu(0x29), When(IsNotZero(Cpu(0x22)))},
    {CpuPowerMgmtBlockId, AtWord(0x32), EighthWatts(CpuD(0x2B)), When(IsNotZero(Cpu(0x2A)))},
    {CpuPowerMgmtBlockId, AtBit(0x1C, 18), Cpu(0x2F), When(IsNotZero(Cpu(0x2A)))},
    {CpuPowerLimitBlockId, AtBit(0x1C, 0), Cpu(0x31)},
    {CpuPowerLimitBlockId, AtBit(0x1C, 9), Cpu(0x37)},
    {CpuPowerLimitBlockId, AtWord(0x20), EighthWatts(CpuD(0x32))},
    {CpuPowerLimitBlockId, AtBits(0x1C, 1, 8), Cpu(0x36)},
    {CpuPowerLimitBlockId, AtWord(0x22), EighthWatts(CpuD(0x38))},
    {CpuPowerMgmtBlockId, AtBits(0x1C, 5, 6), Cpu(0x4A)},
    {CpuPowerMgmtBlockId, AtBits(0x1C, 3, 4), Cpu(0x0B)},
    {CpuPowerMgmtBlockId, AtBit(0x1C, 22), Cpu(0x171)},
    {CpuPowerMgmtBlockId, AtByteBit(0x29, 0), Cpu(0x0C)},
    {CpuPowerMgmtBlockId, AtByteBit(0x29, 2), Cpu(0x0E)},
    {CpuPowerMgmtBlockId, AtByteBit(0x29, 3), Cpu(0x0F)},
    {CpuPowerMgmtBlockId, AtByteBit(0x29, 4), Cpu(0x10)},
    {CpuPowerMgmtBlockId, AtByteBit(0x29, 5), Cpu(0x11)},
    {CpuPowerMgmtBlockId, AtByteBit(0x29, 6), Cpu(0x12)},
    {CpuPowerMgmtBlockId, AtBit(0x1C, 23), Cpu(0x191)},
    // The lowest ratio may not fall below what the part can run at.
    {CpuRatioBlockId, AtByte(0x1C), LargerOf(Cpu(0x81), Context(CpuMaxEfficiencyRatio))},
    {CpuRatioBlockId, AtByte(0x1D), SmallerOf(Cpu(0x80), Constant(CpuRatioArrayLength))},
    {CpuRatioBlockId, AtByte(0x24, 1), Cpu(0x81, 1), {}, UpTo(Cpu(0x80), CpuRatioArrayLength)},
    {CpuRatioBlockId, AtByte(0x4C, 1), Cpu(0xA9, 1), When(IsAbove(Cpu(0x80), 16)), Times(CpuSecondRatioArrayLength)},
    // A Setup turbo ratio below the part's maximum non-turbo ratio would throttle it: the part's
    // own limit from MSR 0x1AD stays.
    {CpuPowerMgmtBlockId, AtByte(0x20, 1), Cpu(0xD6, 1), When(IsAtLeast(Cpu(0xD6, 1), Context(CpuMaxNonTurboRatio))), Times(8)},
    {CpuPowerMgmtBlockId, AtByte(0x2A), Cpu(0x179)},
    {CpuPowerMgmtBlockId, AtByte(0x2B), Cpu(0x17B)},
    {CpuDomainBlockId, AtByte(0x20), Cpu(0xF4)},
    {CpuDomainBlockId, AtWord(0xB8), SignedBy(CpuW(0xF5), Cpu(0xF7))},
    {CpuPowerLimitBlockId, AtWord(0x24), CpuW(0xF8)},
    {CpuDomainBlockId, AtWord(0x24), CpuW(0x166)},
    {CpuDomainBlockId, AtByte(0x22), Cpu(0x168)},
    {CpuDomainBlockId, AtBit(0x1C, 3), Cpu(0x16C)},
    {CpuDomainBlockId, AtWord(0xB4), CpuW(0x16D)},
    {CpuDomainBlockId, AtWord(0xB6), CpuW(0x16F)},

    // Element 0 of the five-element domain arrays; the other elements keep their defaults.
    {CpuDomainBlockId, AtByte(0x96), Cpu(0xFA), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtWord(0x46), CpuW(0xFF), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtWord(0x50), CpuW(0x101), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtWord(0x5A), CpuW(0x103), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtByte(0x8C), Cpu(0x105), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtByte(0x91), Cpu(0x106), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtWord(0x82), Cpu(0x107), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtWord(0x64), SignedBy(CpuW(0x109), Cpu(0x10B)), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtWord(0x6E), CpuW(0x10C), WhenBoth(IsNotZero(Cpu(0xFA)), IsNotZero(CpuW(0x10C)))},
    {CpuDomainBlockId, AtWord(0x28), CpuW(0x10E), WhenBoth(IsNotZero(Cpu(0xFA)), IsNotZero(CpuW(0x10E)))},
    {CpuDomainBlockId, AtDword(0xBC), CpuD(0x111), WhenBoth(IsNotZero(Cpu(0xFA)), IsNotZero(CpuW(0x10E)))},
    {CpuDomainBlockId, AtByte(0x9B), Cpu(0x110), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtByte(0xA5), Cpu(0x115), When(IsNotZero(Cpu(0xFA)))},
    {CpuDomainBlockId, AtWord(0x32), CpuW(0xFB), When(IsNotZero(CpuW(0xFB)))},
    {CpuDomainBlockId, AtWord(0x3C), CpuW(0xFD), When(IsNotZero(CpuW(0xFD)))},
    {CpuDomainBlockId, AtByte(0xAA), Cpu(0x16A)},
    {CpuDomainBlockId, AtByte(0xAF), Cpu(0x16B)},

    {CpuDomainBlockId, AtBit(0x1C, 0), Cpu(0x169)},
    {CpuDomainBlockId, AtByte(0xD8), Cpu(0x197)},
    {CpuDomainBlockId, AtByte(0xD9), Cpu(0x198)},
    {CpuDomainBlockId, AtByte(0xDA), Cpu(0x199)},
};
static_assert(PolicyRowsWellFormed(CpuPowerRows, VariableMask(PolicyVariable::Cpu) | VariableMask(PolicyVariable::Setup),
                                   CpuContextCount));
