// The least-MTRR description of one block: a span of compatible types that starts at an aligned
// address and is no longer than that alignment, solved as a shortest path in the scratch area.
#pragma once

#include "module/cache/cache_range.h"
#include "module/cache/mtrr_list.h"
#include "module/pi/efi_types.h"

inline constexpr UINTN MtrrVertexBytes = 32;

// Path costs are bytes, and 255 means "no step": a block of more vertices than this could have a
// path whose cost no byte holds.
inline constexpr UINTN MaxBlockVertices = 255;

// Scratch bytes that a block of n vertices needs (n counts the closing vertex).
constexpr uint64_t BlockScratchNeed(uint64_t n) { return n * MtrrVertexBytes + n * n; }

// Appends the block's MTRRs from the highest address downwards.
// EFI_BUFFER_TOO_SMALL: *need was below the block's need and is raised to it; nothing appended.
// EFI_OUT_OF_RESOURCES: the output is full, or the block has more than MaxBlockVertices vertices.
[[nodiscard]] EFI_STATUS ComputeBlockMtrrs(CacheType defaultType, uint64_t topAlignment, const CacheRange* ranges,
                                           UINTN count, void* scratch, UINTN* need, const MtrrList& output);
