// Questions the calculation asks of a range list: which types a span holds, and which types may
// share a block of MTRRs that overlap each other.
#pragma once

#include "module/cache/cache_range.h"
#include "module/pi/efi_types.h"

// Number of distinct types in [base, base + length) and, through set, which ones.
uint32_t CountTypes(const CacheRange* ranges, UINTN count, uint64_t base, uint64_t length, CacheTypeSet* set);

// The types that may overlap the ranges from index on: UC wins over everything and WT over WB, so
// a block starting with WT or WB may hold {UC, WT, WB}; WC and WP overlap only with UC; any other
// code overlaps nothing. All-UC remainders give {UC}.
CacheTypeSet CompatibleTypes(const CacheRange* ranges, UINTN count, UINTN index);
