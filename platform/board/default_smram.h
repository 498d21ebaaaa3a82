// The default board's SMRAM as the SMM set-up describes it in its descriptor HOB: 8 MiB of TSEG
// at 0x7B000000, just below the 72 MiB of graphics stolen memory that ends at TOLUD (0x80000000).
// The first page holds the SMM core's own data and is reported allocated; the rest is free. The
// end-of-PEI set-up then makes [0x7B800000, 4 GiB) uncacheable in three blocks (2 GiB, 64 MiB,
// 8 MiB) and needs no rounding.
#pragma once

#include <cstdint>

namespace platform {

struct DefaultSmramRegion {
  uint64_t physicalStart;
  uint64_t cpuStart;
  uint64_t size;
  uint64_t state;  // PI SMRAM region state bits (closed 0x02, cacheable 0x08, allocated 0x10)
};

inline constexpr DefaultSmramRegion DefaultSmramRegions[] = {
    {0x7B000000, 0x7B000000, 0x00001000, 0x02 | 0x08 | 0x10},
    {0x7B001000, 0x7B001000, 0x007FF000, 0x02 | 0x08},
};

}  // namespace platform
