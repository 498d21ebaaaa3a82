// The output of the calculation: MTRR ranges appended in emission order into a caller's array.
#pragma once

#include "module/cache/cache_range.h"
#include "module/pi/efi_types.h"

struct MtrrList {
  CacheRange* Entries;
  UINTN Capacity;
  UINTN* Count;
};

// EFI_OUT_OF_RESOURCES when the list is full; entries already in it stay.
[[nodiscard]] EFI_STATUS AppendVariableMtrr(const MtrrList& list, uint64_t base, uint64_t length, uint32_t type);
