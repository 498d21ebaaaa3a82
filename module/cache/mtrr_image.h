// An in-memory copy of every MTRR register: requests accumulate in it, and the end-of-PEI set-up
// copies it to the processor in one update window.
#pragma once

#include <cstdint>

#include "module/cache/mtrr_registers.h"

struct VariableMtrrPair {
  uint64_t Base;  // MSR 0x200 + 2i: type in bits 7:0, base address above bit 11
  uint64_t Mask;  // MSR 0x201 + 2i: valid bit 11, mask above it
};

struct MtrrImage {
  uint64_t Fixed[FixedMtrrCount];  // in FixedMtrrTable order
  VariableMtrrPair Variable[MaxVariableMtrrs];
  uint64_t DefaultType;  // MSR 0x2FF
};
