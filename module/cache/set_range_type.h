// Changing the type of one span of a range list, keeping the list sorted, gapless and free of
// empty entries.
#pragma once

#include "module/cache/cache_range.h"
#include "module/pi/efi_types.h"

// Gives [base, base + length) the type, splitting, shrinking or swallowing neighbours as needed.
// EFI_ALREADY_STARTED: the span already lies inside one range of that type.
// EFI_OUT_OF_RESOURCES: the list would outgrow its capacity.
// EFI_INVALID_PARAMETER: the span is empty or not inside the list.
// The list is unchanged on every failure.
[[nodiscard]] EFI_STATUS SetRangeType(CacheRange* ranges, UINTN capacity, UINTN* count, uint64_t base,
                                      uint64_t length, CacheType type);
