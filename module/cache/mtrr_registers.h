// The architectural MTRR registers: capability, default type, the variable base/mask pairs and
// the eleven fixed-range registers that split the first megabyte.
#pragma once

#include <cstdint>

#include "module/pi/efi_types.h"

inline constexpr uint32_t MtrrCapabilityMsr = 0xFE;
inline constexpr uint64_t MtrrCapabilityVariableCount = 0xFF;  // VCNT
inline constexpr uint64_t MtrrCapabilityFixedRanges = 1u << 8;

inline constexpr uint32_t MtrrDefaultTypeMsr = 0x2FF;
inline constexpr uint64_t MtrrDefaultTypeMask = 0x7;
inline constexpr uint64_t MtrrDefaultFixedEnable = 1u << 10;
inline constexpr uint64_t MtrrDefaultEnable = 1u << 11;

inline constexpr uint32_t MtrrVariableBaseMsr = 0x200;  // pair i: base at 0x200 + 2i, mask at 0x201 + 2i
inline constexpr uint64_t MtrrVariableTypeMask = 0xFF;
inline constexpr uint64_t MtrrVariableValid = 1u << 11;

constexpr uint32_t VariableBaseMsr(UINTN pair) { return MtrrVariableBaseMsr + 2 * pair; }
constexpr uint32_t VariableMaskMsr(UINTN pair) { return MtrrVariableBaseMsr + 2 * pair + 1; }

// The image and the working arrays hold this many pairs; the MSR block 0x200-0x23F has room for
// no more, so a larger VCNT is taken as this.
inline constexpr UINTN MaxVariableMtrrs = 32;

// Below this address the fixed-range MTRRs decide; the variable ones start above it.
inline constexpr uint64_t FixedRangeLimit = 0x100000;

struct FixedMtrrRow {
  uint32_t Msr;
  uint32_t FirstAddress;
  uint32_t UnitSize;  // each register covers 8 units, one type byte each
};

inline constexpr UINTN FixedMtrrCount = 11;
inline constexpr FixedMtrrRow FixedMtrrTable[FixedMtrrCount] = {
    {0x250, 0x00000, 0x10000}, {0x258, 0x80000, 0x4000}, {0x259, 0xA0000, 0x4000}, {0x268, 0xC0000, 0x1000},
    {0x269, 0xC8000, 0x1000},  {0x26A, 0xD0000, 0x1000}, {0x26B, 0xD8000, 0x1000}, {0x26C, 0xE0000, 0x1000},
    {0x26D, 0xE8000, 0x1000},  {0x26E, 0xF0000, 0x1000}, {0x26F, 0xF8000, 0x1000},
};
inline constexpr UINTN FixedMtrrUnits = 8;
