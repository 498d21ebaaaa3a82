// Random memory-type maps for the property tests: a few ranges covering [0, 2^width), adjacent
// ranges of different types unless asked otherwise, every type of the chosen set present,
// boundaries aligned to random powers of two between 2^minAlignBits and 2^(width-1), optionally
// all in the low part of the space.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "effective_map.h"

namespace mtrr_check {

struct RandomMapShape {
  unsigned width = 39;
  unsigned minAlignBits = 12;
  unsigned maxRanges = 6;
  std::vector<uint32_t> types;  // exactly these types appear
  unsigned cutLimitBits = 0;    // boundaries lie below 2^cutLimitBits; 0 for anywhere
  unsigned maxAlignBits = 0;    // boundaries aligned to at most 2^maxAlignBits; 0 for no limit
  bool sameTypeNeighbours = false;  // adjacent ranges may share a type (as SetRangeType can leave them)
};

std::vector<Span> MakeRandomMap(std::mt19937_64& random, const RandomMapShape& shape);

}  // namespace mtrr_check
