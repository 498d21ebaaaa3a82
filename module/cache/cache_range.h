// A typed span of physical memory: an entry of a range list (the memory-type map being built) or of
// an MTRR list (one naturally aligned power-of-two block per entry).
#pragma once

#include <cstdint>

#include "module/cache/cache_type.h"

struct CacheRange {
  uint64_t Base;
  uint64_t Length;
  CacheType Type;
};

constexpr uint64_t CacheRangeEnd(const CacheRange& range) { return range.Base + range.Length; }
