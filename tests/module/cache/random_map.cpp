/*
 * Draws random boundaries, fills the gaps between them with spans of randomly picked types, and
 * starts over until every type of the shape is present. All draws advance the caller's generator,
 * so its state decides the map. The spans come out sorted and gapless from 0 to 2^width.
 */
#include "random_map.h"

#include <algorithm>
#include <set>

namespace mtrr_check {

std::vector<Span> MakeRandomMap(std::mt19937_64& random, const RandomMapShape& shape) {
  const uint64_t end = 1ull << shape.width;
  const unsigned cutBits = shape.cutLimitBits != 0 ? shape.cutLimitBits : shape.width;
  const uint64_t cutEnd = 1ull << cutBits;
  const unsigned maxRanges = std::max<unsigned>(shape.maxRanges, static_cast<unsigned>(shape.types.size()));
  for (;;) {
    std::uniform_int_distribution<unsigned> rangeCount(static_cast<unsigned>(shape.types.size()), maxRanges);
    std::uniform_int_distribution<unsigned> alignBits(shape.minAlignBits,
                                                      shape.maxAlignBits != 0 ? shape.maxAlignBits : cutBits - 1);
    std::set<uint64_t> cuts;
    const unsigned wanted = rangeCount(random) - 1;
    // Equal boundaries collapse in the set and some alignments leave no multiple to draw, so the
    // tries are bounded and a map may get fewer ranges than wanted.
    for (unsigned attempt = 0; cuts.size() < wanted && attempt < 8 * wanted + 8; ++attempt) {
      const unsigned bits = alignBits(random);
      if ((cutEnd >> bits) < 2) continue;
      std::uniform_int_distribution<uint64_t> multiple(1, (cutEnd >> bits) - 1);
      cuts.insert(multiple(random) << bits);
    }
    std::vector<uint64_t> points{0};
    points.insert(points.end(), cuts.begin(), cuts.end());
    points.push_back(end);

    std::uniform_int_distribution<size_t> pick(0, shape.types.size() - 1);
    std::vector<Span> map;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      uint32_t type = shape.types[pick(random)];
      while (!shape.sameTypeNeighbours && shape.types.size() > 1 && !map.empty() && map.back().type == type) {
        type = shape.types[pick(random)];
      }
      map.push_back(Span{points[i], points[i + 1] - points[i], type});
    }
    std::set<uint32_t> present;
    for (const Span& s : map) present.insert(s.type);
    // A type listed twice would keep this from ever holding, so the types of a shape must be
    // distinct.
    if (present.size() == shape.types.size()) return map;
  }
}

}  // namespace mtrr_check
