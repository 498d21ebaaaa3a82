// The least-MTRR description of one block: a span of compatible types that starts at an aligned
// address and is no longer than that alignment, solved as a shortest path in the scratch area.
#pragma once

#include "module/cache/cache_range.h"
#include "module/cache/mtrr_list.h"
#include "module/pi/efi_types.h"

inline constexpr UINTN MtrrVertexBytes = 32;

// Scratch bytes that a block of n vertices needs (n counts the closing vertex): the vertices, then
// the cost matrix, of one-byte cells up to 255 vertices and of two-byte cells above.
uint64_t BlockScratchNeed(uint64_t n);

// Appends the block's MTRRs from the highest address downwards.
// EFI_BUFFER_TOO_SMALL: *need was below the block's need and is raised to it; nothing appended.
// EFI_OUT_OF_RESOURCES: the output is full, or no scratch can hold the block: more vertices than
// a 16-bit index names, or a need beyond what a UINTN size can express.
[[nodiscard]] EFI_STATUS ComputeBlockMtrrs(CacheType defaultType, uint64_t topAlignment, const CacheRange* ranges,
                                           UINTN count, void* scratch, UINTN* need, const MtrrList& output);
