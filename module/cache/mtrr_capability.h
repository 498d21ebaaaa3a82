// What the processor offers for cache control: MTRR support, the number of variable pairs, and the
// physical address width that the base and mask registers are cut to.
#pragma once

#include "module/pi/efi_types.h"

BOOLEAN MtrrsSupported();

// VCNT from the capability MSR, at most MaxVariableMtrrs.
UINTN VariableMtrrCount();

struct AddressMasks {
  unsigned Width;             // physical address bits
  uint64_t ValidBitsMask;     // 2^Width - 1
  uint64_t ValidAddressMask;  // the same without bits 11:0, which no MTRR can resolve
};

AddressMasks ComputeAddressMasks();
