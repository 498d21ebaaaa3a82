// The MTRR registers of the default board's processor as they leave reset: ten variable pairs,
// the fixed ranges and write-combining supported, every range register and the default-type
// register cleared (MTRRs off, everything uncacheable until the end-of-PEI set-up writes its map).
// CPUID leaves 1 (MTRR feature, EDX bit 12) and 0x80000008 (39 physical address bits) that the
// MTRR code also asks are part of the processor in default_processor.h.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint32_t DefaultVariableMtrrCount = 10;

// IA32_MTRRCAP: VCNT in bits 7:0, fixed ranges (bit 8), write-combining (bit 10); no SMRR.
inline constexpr uint64_t DefaultMtrrCapability = (1u << 10) | (1u << 8) | DefaultVariableMtrrCount;

// The fixed-range registers, in the order the processor numbers them.
inline constexpr uint32_t DefaultFixedMtrrIndices[] = {0x250, 0x258, 0x259, 0x268, 0x269, 0x26A,
                                                       0x26B, 0x26C, 0x26D, 0x26E, 0x26F};

inline constexpr uint32_t DefaultVariableMtrrBase = 0x200;  // pair i: 0x200 + 2i and 0x201 + 2i
inline constexpr uint32_t DefaultMtrrCapabilityIndex = 0xFE;
inline constexpr uint32_t DefaultMtrrDefaultTypeIndex = 0x2FF;

}  // namespace platform
