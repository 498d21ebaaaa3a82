// What the processor offers for cache control: MTRR support, the number of variable pairs, and the
// physical address width that the base and mask registers are cut to.
#pragma once

#include "module/pi/efi_types.h"

BOOLEAN MtrrsSupported();

// VCNT from the capability MSR, at most MaxVariableMtrrs.
UINTN VariableMtrrCount();

// The most physical address bits the architecture allows; no processor reports more.
inline constexpr unsigned MaxPhysicalWidth = 52;

struct AddressMasks {
  unsigned Width;             // physical address bits
  uint64_t ValidBitsMask;     // 2^Width - 1
  uint64_t ValidAddressMask;  // the same without bits 11:0, which no MTRR can resolve
};

// From CPUID 0x80000008 (36 bits without that leaf, or when it reports 0); a width above
// MaxPhysicalWidth is taken as MaxPhysicalWidth.
AddressMasks ComputeAddressMasks();
