/*
 * Finds the least count with a table that holds one row per block and one column per set of
 * covering types. It starts with single addresses and halves the number of rows for each address
 * bit, until one row stands for the whole space. Type sets are bit masks, so adding types is an OR
 * and the MTRRs placed on a block are counted by popcount. The map must be sorted and cover the
 * space from 0 without gaps, because the walk over it only moves forward.
 */
#include "least_mtrr_count.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace mtrr_check {

namespace {

// A quarter of the range, so that adding two infeasible halves and a popcount cannot wrap; the
// minimum then brings the sum back to this value.
constexpr unsigned Infeasible = std::numeric_limits<unsigned>::max() / 4;

}  // namespace

unsigned LeastMtrrCount(const std::vector<Span>& map, unsigned width, uint32_t defaultType,
                        unsigned largestBlockBits) {
  std::vector<uint32_t> universe;
  for (const Span& s : map) {
    if (std::find(universe.begin(), universe.end(), s.type) == universe.end()) universe.push_back(s.type);
  }
  const unsigned typeCount = static_cast<unsigned>(universe.size());
  const unsigned states = 1u << typeCount;

  // What a set of covering types (bits over universe) gives an address.
  std::vector<std::optional<uint32_t>> effective(states);
  // An empty optional equals no type, so a set without a defined result is never accepted below.
  for (unsigned set = 0; set < states; ++set) {
    std::vector<uint32_t> matching;
    for (unsigned t = 0; t < typeCount; ++t) {
      if (set & (1u << t)) matching.push_back(universe[t]);
    }
    effective[set] = ResolveOverlap(matching, defaultType);
  }

  // cost[node][state]: least MTRRs inside the node's block given the types covering it from above.
  const size_t units = size_t{1} << width;
  std::vector<unsigned> level(units * states);
  size_t region = 0;
  for (size_t unit = 0; unit < units; ++unit) {
    while (map[region].base + map[region].length <= unit) ++region;
    for (unsigned above = 0; above < states; ++above) {
      unsigned best = Infeasible;
      // With WB above, a UC address costs one more MTRR; with UC above, a WB address stays
      // infeasible.
      for (unsigned placed = 0; placed < states; ++placed) {
        if (effective[above | placed] == map[region].type) best = std::min<unsigned>(best, std::popcount(placed));
      }
      level[unit * states + above] = best;
    }
  }
  for (unsigned size = 1; size <= width; ++size) {
    const size_t nodes = units >> size;
    const bool mayPlace = size <= largestBlockBits;
    std::vector<unsigned> next(nodes * states);
    for (size_t node = 0; node < nodes; ++node) {
      for (unsigned above = 0; above < states; ++above) {
        unsigned best = Infeasible;
        // Above the size limit only the empty set is tried, which passes the covering types down
        // unchanged.
        for (unsigned placed = 0; placed < (mayPlace ? states : 1u); ++placed) {
          const unsigned covering = above | placed;
          // For two WB addresses under default UC, placing nothing costs 0 + 1 + 1 = 2 and placing
          // WB on the pair costs 1 + 0 + 0 = 1.
          const unsigned cost = std::popcount(placed) + level[(2 * node) * states + covering] +
                                level[(2 * node + 1) * states + covering];
          best = std::min(best, cost);
        }
        next[node * states + above] = best;
      }
    }
    level.swap(next);
  }
  // Column 0 is the root with nothing covering it from above.
  return level[0];
}

}  // namespace mtrr_check
