// Expressing a request below 1 MiB in the fixed-range MTRRs: each register holds eight type bytes,
// so a request becomes, per register, the bytes it replaces and the bytes it puts there.
#pragma once

#include "module/cache/cache_type.h"
#include "module/pi/efi_types.h"

inline constexpr UINTN NoFixedRow = ~UINTN{0};

// Handles the part of [*base, *base + *length) that falls in the next register after *lastIndex
// (NoFixedRow to start from the first), advancing *base, *length and *lastIndex past it.
// EFI_UNSUPPORTED: the span does not start or end on a unit boundary of that register.
[[nodiscard]] EFI_STATUS ProgramFixedRange(uint32_t type, uint64_t* base, uint64_t* length, UINTN* lastIndex,
                                           uint64_t* clearMask, uint64_t* orMask);
