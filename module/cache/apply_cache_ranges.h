// Cache-type requests on top of the MTRR settings in force, either in an MtrrImage or straight in
// the processor's MTRRs. Below 1 MiB a request goes into the fixed-range MTRRs; above, the whole
// variable set is recomputed from the existing pairs plus the requests and fitted into the
// existing slots with as few changes as possible. A failed call changes nothing.
#pragma once

#include "module/cache/cache_range.h"
#include "module/cache/mtrr_image.h"
#include "module/pi/efi_types.h"

// Scratch that SetRangeCacheType gives the calculation: a block of 112 vertices fits.
inline constexpr UINTN CacheRequestScratchSize = 0x4000;

// image: the image to change, or null for the processor's MTRRs (then written inside one update
// window, which ends with MTRRs and fixed ranges enabled).
// EFI_UNSUPPORTED: no MTRRs, or a span that the registers cannot express (address bits outside
// the physical width or below 4 KiB, or not on the unit boundaries of the fixed ranges).
// EFI_INVALID_PARAMETER: an empty request or a type the processor does not accept.
// EFI_OUT_OF_RESOURCES: the variable MTRRs needed exceed those the processor has.
// EFI_BUFFER_TOO_SMALL: the calculation needed more scratch; *scratchSize is raised to its need.
[[nodiscard]] EFI_STATUS ApplyCacheRanges(MtrrImage* image, void* scratch, UINTN* scratchSize,
                                          const CacheRange* requests, UINTN requestCount);

// One request on an image with the scratch area of the request itself.
[[nodiscard]] EFI_STATUS SetRangeCacheType(MtrrImage* image, CacheType type, uint64_t base, uint64_t length);
