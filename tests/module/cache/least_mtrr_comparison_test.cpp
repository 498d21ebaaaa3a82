// How close the calculation comes to the least possible number of MTRRs. The least number comes
// from an exhaustive search over small address spaces (itself checked against plain enumeration
// of MTRR sets at the smallest sizes); the calculation must never beat it, how often it reaches
// it is printed as a statistic, and with this seed it must reach it every time.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <functional>
#include <map>
#include <random>

#include "calculation_runner.h"
#include "effective_map.h"
#include "least_mtrr_count.h"
#include "random_map.h"

namespace mtrr_check {
namespace {

constexpr uint32_t UC = 0, WC = 1, WT = 4, WP = 5, WB = 6;
constexpr uint32_t AllTypes[] = {UC, WC, WT, WP, WB};

// Plain enumeration: every set of k candidate MTRRs, k = 0, 1, ..., until one gives the map.
// Spaces of at most 8 addresses, so a block is a byte of address bits per type.
unsigned LeastByEnumeration(const std::vector<uint32_t>& unitTypes, unsigned width, uint32_t defaultType,
                            const std::vector<uint32_t>& types, unsigned largestBlockBits) {
  struct Candidate {
    uint8_t addresses;
    unsigned typeIndex;
  };
  std::vector<Candidate> candidates;
  for (unsigned length = 1; length <= (1u << largestBlockBits); length <<= 1) {
    for (unsigned base = 0; base < (1u << width); base += length) {
      for (unsigned t = 0; t < types.size(); ++t) {
        candidates.push_back({static_cast<uint8_t>(((1u << length) - 1) << base), t});
      }
    }
  }
  const unsigned units = 1u << width;
  std::vector<std::optional<uint32_t>> effective(1u << types.size());
  for (unsigned set = 0; set < effective.size(); ++set) {
    std::vector<uint32_t> matching;
    for (unsigned t = 0; t < types.size(); ++t) {
      if (set & (1u << t)) matching.push_back(types[t]);
    }
    effective[set] = ResolveOverlap(matching, defaultType);
  }
  std::vector<uint8_t> covered(types.size(), 0);
  const auto matches = [&] {
    for (unsigned u = 0; u < units; ++u) {
      unsigned set = 0;
      for (unsigned t = 0; t < types.size(); ++t) set |= ((covered[t] >> u) & 1u) << t;
      if (effective[set] != unitTypes[u]) return false;
    }
    return true;
  };
  std::function<bool(size_t, unsigned)> search = [&](size_t from, unsigned left) {
    if (left == 0) return matches();
    for (size_t i = from; i < candidates.size(); ++i) {
      const uint8_t before = covered[candidates[i].typeIndex];
      covered[candidates[i].typeIndex] = static_cast<uint8_t>(before | candidates[i].addresses);
      const bool found = search(i + 1, left - 1);
      covered[candidates[i].typeIndex] = before;
      if (found) return true;
    }
    return false;
  };
  for (unsigned k = 0;; ++k) {
    if (search(0, k)) return k;
  }
}

std::vector<Span> UnitsToMap(const std::vector<uint32_t>& unitTypes) {
  std::vector<Span> map;
  for (unsigned u = 0; u < unitTypes.size(); ++u) {
    if (!map.empty() && map.back().type == unitTypes[u]) {
      ++map.back().length;
    } else {
      map.push_back({u, 1, unitTypes[u]});
    }
  }
  return map;
}

TEST(LeastMtrrSearch, AgreesWithPlainEnumeration) {
  struct Space {
    unsigned width;
    std::vector<uint32_t> types;
    std::vector<unsigned> largestBlocks;
  };
  // Every map of these types over the whole space, with every default type.
  const Space spaces[] = {{3, {UC, WB}, {2}}, {2, {UC, WT, WB}, {1, 2}}, {2, {UC, WC, WB}, {1, 2}}};
  for (const Space& space : spaces) {
    const unsigned units = 1u << space.width;
    unsigned maps = 1;
    for (unsigned u = 0; u < units; ++u) maps *= static_cast<unsigned>(space.types.size());
    for (unsigned code = 0; code < maps; ++code) {
      std::vector<uint32_t> unitTypes;
      for (unsigned u = 0, c = code; u < units; ++u, c /= static_cast<unsigned>(space.types.size())) {
        unitTypes.push_back(space.types[c % space.types.size()]);
      }
      for (uint32_t defaultType : AllTypes) {
        for (unsigned largest : space.largestBlocks) {
          ASSERT_EQ(LeastMtrrCount(UnitsToMap(unitTypes), space.width, defaultType, largest),
                    LeastByEnumeration(unitTypes, space.width, defaultType, space.types, largest))
              << "width " << space.width << " map " << code << " default " << defaultType << " largest " << largest;
        }
      }
    }
  }
}

struct Family {
  const char* name;
  std::vector<std::vector<uint32_t>> typeSets;
  bool sameTypeNeighbours;
  friend void PrintTo(const Family& c, std::ostream* out) { *out << c.name; }
};

class LeastMtrrComparison : public ::testing::TestWithParam<Family> {};

TEST_P(LeastMtrrComparison, NeverBelowTheLeastAndReportsHowOftenItIsReached) {
  const Family& family = GetParam();
  std::mt19937_64 random(0x1EA57u);
  for (const unsigned width : {6u, 8u, 10u}) {
    std::map<unsigned, unsigned> missedBy;  // extra MTRRs -> maps
    unsigned maps = 0;
    unsigned reachedWithWholeSpace = 0;
    for (const std::vector<uint32_t>& types : family.typeSets) {
      for (size_t k = 0; k < 600 / family.typeSets.size(); ++k, ++maps) {
        RandomMapShape shape{width, 0, 12, types};
        shape.sameTypeNeighbours = family.sameTypeNeighbours;
        const std::vector<Span> map = MakeRandomMap(random, shape);
        const uint32_t defaultType = AllTypes[random() % 5];
        const CalculationResult result = RunCalculation(map, width, defaultType);
        ASSERT_EQ(result.status, EFI_SUCCESS);
        ASSERT_EQ(CompareWithMap(result.mtrrs, defaultType, map), "");
        const unsigned count = static_cast<unsigned>(result.mtrrs.size());
        const unsigned least = LeastMtrrCount(map, width, defaultType, width - 1);
        ASSERT_GE(count, least) << "fewer than the least: the search is wrong";
        ++missedBy[count - least];
        if (count == LeastMtrrCount(map, width, defaultType, width)) ++reachedWithWholeSpace;
      }
    }
    std::string misses;
    for (const auto& [extra, times] : missedBy) {
      if (extra != 0) misses += ", missed by " + std::to_string(extra) + " in " + std::to_string(times);
    }
    std::printf("[least-MTRR] %s, width %u: %u maps, least reached in %u (%.1f%%)%s; "
                "with one MTRR over the whole space allowed, reached in %u (%.1f%%)\n",
                family.name, width, maps, missedBy[0], 100.0 * missedBy[0] / maps, misses.c_str(),
                reachedWithWholeSpace, 100.0 * reachedWithWholeSpace / maps);
    RecordProperty("reached_w" + std::to_string(width), static_cast<int>(missedBy[0]));
    RecordProperty("maps_w" + std::to_string(width), static_cast<int>(maps));
    // Every map of this fixed seed gets the least count today; a miss is a regression in the
    // figure that counts.
    EXPECT_EQ(missedBy[0], maps) << family.name << ", width " << width;
  }
}

const std::vector<std::vector<uint32_t>> TwoTypeSets = {{UC, WB}, {UC, WT}, {WT, WB}, {UC, WC},
                                                        {UC, WP}, {WC, WB}, {WP, WB}, {WC, WP}};
const std::vector<std::vector<uint32_t>> ThreeTypeSets = {
    {UC, WT, WB}, {UC, WC, WB}, {UC, WP, WB}, {UC, WC, WT}, {WC, WT, WB}};

INSTANTIATE_TEST_SUITE_P(
    Calculation, LeastMtrrComparison,
    ::testing::Values(Family{"two types", TwoTypeSets, false}, Family{"three types", ThreeTypeSets, false},
                      // Lists as SetRangeType can leave them, with neighbours of one type.
                      Family{"two types, same-type neighbours", TwoTypeSets, true},
                      Family{"three types, same-type neighbours", ThreeTypeSets, true}),
    [](const ::testing::TestParamInfo<Family>& info) {
      std::string name;
      for (const char* p = info.param.name; *p != 0; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

}  // namespace
}  // namespace mtrr_check
