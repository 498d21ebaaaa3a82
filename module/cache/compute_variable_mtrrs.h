// The least-MTRR calculation: turns a memory-type map of the whole physical address space into
// variable MTRR ranges, using the processor's precedence (UC over all, WT over WB, the default
// type where no MTRR matches) to describe a span subtractively when that takes fewer MTRRs.
#pragma once

#include "module/cache/cache_range.h"
#include "module/pi/efi_types.h"

// ranges: sorted, gapless, no empty entry, covering [0, 2^w); consumed (changed in place).
// topAlignment: 2^(w-1), the largest block one MTRR describes here.
// scratch: working memory (4-byte aligned) of *scratchSize bytes; a block of n vertices needs
// n * 32 + n * n up to 255 vertices and n * 32 + 2 * n * n above, where its path costs no
// longer fit in bytes.
// mtrrs: receives *mtrrCount entries, each a naturally aligned power-of-two block.
// EFI_BUFFER_TOO_SMALL: some block needed more scratch; *scratchSize is raised to the largest
// need and the output is incomplete.
// EFI_OUT_OF_RESOURCES: more MTRRs than capacity (the entries already appended stay), or a block
// that no scratch can hold (more than 65535 vertices, or a need that a UINTN cannot express).
[[nodiscard]] EFI_STATUS ComputeVariableMtrrs(CacheType defaultType, uint64_t topAlignment, CacheRange* ranges,
                                              UINTN count, void* scratch, UINTN* scratchSize, CacheRange* mtrrs,
                                              UINTN capacity, UINTN* mtrrCount);
