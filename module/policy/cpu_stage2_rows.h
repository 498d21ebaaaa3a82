// "CpuSetup" into the per-thread memory and feature blocks at the second stage of the CPU update.
#pragma once

#include "module/policy/policy_rows.h"

// The region fields are cleared before the region is reserved, so a failed or skipped reservation
// leaves no stale address for the consumer.
inline constexpr PolicyRow CpuPerThreadRows[] = {
    {CpuPerThreadMemoryBlockId, AtBit(0x1C, 4), Cpu(0xEE)},
    {CpuPerThreadMemoryBlockId, AtBit(0x1C, 5), Cpu(0xF0)},
    {CpuPerThreadMemoryBlockId, AtDword(0x20), Constant(0)},
    {CpuPerThreadMemoryBlockId, AtDword(0x24), Constant(0)},
    {CpuPerThreadMemoryBlockId, AtDword(0x28), Constant(0)},
};

inline constexpr PolicyRow CpuPerThreadFlagRows[] = {
    {CpuPerThreadMemoryBlockId, AtBit(0x1C, 3), Cpu(0xBB)},
    {CpuPerThreadMemoryBlockId, AtBit(0x1C, 2), Cpu(0xBC)},
    {CpuPerThreadMemoryBlockId, AtBit(0x1C, 0), Cpu(0xBF)},
    {CpuPerThreadMemoryBlockId, AtBit(0x1C, 1), Cpu(0xC0)},
};

inline constexpr PolicyRow CpuFeatureRows[] = {
    {CpuPerThreadMemoryBlockId, AtBit(0x1C, 6), Cpu(0xF2)},
    {CpuFeatureBlockId, AtBit(0x1C, 21), Cpu(0x48)},
    {CpuFeatureBlockId, AtDword(0x4C), Cpu(0x49)},
    {CpuFeatureBlockId, AtBit(0x1C, 10), Cpu(0x14)},
    {CpuFeatureBlockId, AtBit(0x1C, 0), Cpu(0x09)},
    {CpuFeatureBlockId, AtBit(0x1C, 1), Cpu(0x3C)},
    {CpuFeatureBlockId, AtBit(0x1C, 19), Cpu(0x3D)},
    {CpuFeatureBlockId, AtBit(0x1C, 20), Cpu(0x47)},
    {CpuFeatureBlockId, AtBit(0x1C, 11), Cpu(0x43)},
    {CpuFeatureBlockId, AtBit(0x1C, 22), Cpu(0x7D)},
    {CpuFeatureBlockId, AtBit(0x1C, 4), Cpu(0x7A)},
    {CpuFeatureBlockId, AtBit(0x1C, 5), Cpu(0x7B)},
    {CpuFeatureBlockId, AtBit(0x1C, 7), Cpu(0x7C)},
    {CpuFeatureBlockId, AtBit(0x1C, 6), Cpu(0x7E)},
    {CpuFeatureBlockId, AtBit(0x1C, 8), Cpu(0x15F)},
    {CpuFeatureBlockId, AtBit(0x1C, 3), Cpu(0x79)},
    {CpuFeatureBlockId, AtBit(0x1C, 9), Cpu(0x42)},
    {CpuFeatureBlockId, AtByte(0x1F), Cpu(0x44)},
    {CpuFeatureBlockId, AtBit(0x1C, 2), Cpu(0x12F)},
    {CpuFeatureBlockId, AtBit(0x1C, 23), Cpu(0x0A)},
    {CpuFeatureBlockId, AtDword(0x2C), Cpu(0x4B)},
};

// Bit 10 of CpuFeatureBlock dword 0x1C, as the rows above leave it, enables this group.
inline constexpr UINTN CpuFeatureFlagsOffset = 0x1C;
inline constexpr uint32_t CpuFeatureGroupEnable = 1u << 10;

inline constexpr PolicyRow CpuFeatureGroupRows[] = {
    {CpuFeatureBlockId, AtBit(0x1C, 12), Cpu(0x15)},
    {CpuFeatureBlockId, AtBit(0x1C, 13), Cpu(0x3E)},
    {CpuFeatureBlockId, AtBit(0x1C, 14), Cpu(0x3F)},
    {CpuFeatureBlockId, AtBit(0x1C, 17), Cpu(0x40)},
    {CpuFeatureBlockId, AtBit(0x1C, 18), Cpu(0x41)},
    {CpuFeatureBlockId, AtDword(0x34), Cpu(0x4C)},
    {CpuFeatureBlockId, AtDword(0x38), Cpu(0x4D)},
    {CpuFeatureBlockId, AtWord(0x20), CpuW(0x51)},
    {CpuFeatureBlockId, AtWord(0x22), CpuW(0x53)},
    {CpuFeatureBlockId, AtDword(0x3C), Cpu(0x4E)},
    {CpuFeatureBlockId, AtDword(0x40), Cpu(0x4F)},
    {CpuFeatureBlockId, AtDword(0x44), Cpu(0x50)},
    {CpuFeatureBlockId, AtWord(0x24), CpuW(0x55)},
    {CpuFeatureBlockId, AtWord(0x26), CpuW(0x57)},
    {CpuFeatureBlockId, AtWord(0x28), CpuW(0x59)},
};

static_assert(PolicyRowsWellFormed(CpuPerThreadRows, VariableMask(PolicyVariable::Cpu)));
static_assert(PolicyRowsWellFormed(CpuPerThreadFlagRows, VariableMask(PolicyVariable::Cpu)));
static_assert(PolicyRowsWellFormed(CpuFeatureRows, VariableMask(PolicyVariable::Cpu)));
static_assert(PolicyRowsWellFormed(CpuFeatureGroupRows, VariableMask(PolicyVariable::Cpu)));
