#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/machine.h"
#include "platform/report/model/cache_map.h"

namespace {

using platform::CacheMapRange;
using platform::MtrrRegisterState;

constexpr uint32_t UC = 0, WC = 1, WT = 4, WP = 5, WB = 6;
constexpr uint64_t Top36 = uint64_t{1} << 36;
constexpr uint64_t Enabled = 0x800, FixedEnabled = 0x400;

// A 36-bit processor with fixed ranges, MTRRs on, default WB, and the given pairs.
MtrrRegisterState Registers(std::vector<MtrrRegisterState::Pair> pairs, uint64_t defaultType = Enabled | WB) {
  MtrrRegisterState state;
  state.width = 36;
  state.capability = 0x100 | pairs.size();
  state.defaultType = defaultType;
  state.variable = std::move(pairs);
  return state;
}

// base/mask of a naturally aligned block in 36 bits.
MtrrRegisterState::Pair Block(uint64_t base, uint64_t length, uint32_t type) {
  return {base | type, ((Top36 - 1) & ~(length - 1) & ~uint64_t{0xFFF}) | 0x800};
}

TEST(CacheMap, OverlappingPairsFollowTheProcessorsPrecedence) {
  struct Case {
    const char* name;
    uint32_t first, second;
    std::optional<uint32_t> overlap;
  } cases[] = {
      {"UC over WB", WB, UC, UC}, {"UC over WC", WC, UC, UC}, {"WT over WB", WB, WT, WT},
      {"equal types", WP, WP, WP}, {"WC with WB is undefined", WC, WB, std::nullopt},
      {"WP with WT is undefined", WP, WT, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // [16, 32) MiB of the first type, [24, 40) MiB of the second: they share [24, 32) MiB.
    const auto map = DecodeCacheMap(Registers(
        {Block(0x1000000, 0x1000000, c.first), Block(0x1800000, 0x800000, c.second), Block(0x2000000, 0x800000, c.second)},
        Enabled | UC));
    const std::vector<CacheMapRange> expected = {
        {0, 0x1000000, UC}, {0x1000000, 0x1800000, c.first}, {0x1800000, 0x2000000, c.overlap},
        {0x2000000, 0x2800000, c.second}, {0x2800000, Top36, UC}};
    std::vector<CacheMapRange> merged;
    for (const CacheMapRange& r : expected) {
      if (!merged.empty() && merged.back().type == r.type) merged.back().end = r.end;
      else merged.push_back(r);
    }
    EXPECT_EQ(map, merged);
  }
}

TEST(CacheMap, TheEnableBitsDecideWhatCounts) {
  const MtrrRegisterState::Pair wbFirst = Block(0, 0x200000, WB);
  {
    SCOPED_TRACE("MTRRs disabled: everything uncacheable");
    EXPECT_EQ(DecodeCacheMap(Registers({wbFirst}, WB)), (std::vector<CacheMapRange>{{0, Top36, UC}}));
  }
  {
    SCOPED_TRACE("fixed ranges on: they decide below 1 MiB, the pairs above");
    MtrrRegisterState state = Registers({wbFirst}, Enabled | FixedEnabled | UC);
    state.fixed[0] = 0x0606060606060606;
    state.fixed[1] = 0x0606060606060606;
    for (size_t i = 3; i < 11; ++i) state.fixed[i] = 0x0505050505050505;
    EXPECT_EQ(DecodeCacheMap(state), (std::vector<CacheMapRange>{{0, 0xA0000, WB}, {0xA0000, 0xC0000, UC},
                                                                 {0xC0000, 0x100000, WP}, {0x100000, 0x200000, WB},
                                                                 {0x200000, Top36, UC}}));
  }
  {
    SCOPED_TRACE("fixed ranges enabled but not supported: the pairs decide from 0");
    MtrrRegisterState state = Registers({wbFirst}, Enabled | FixedEnabled | UC);
    state.capability &= ~uint64_t{0x100};
    EXPECT_EQ(DecodeCacheMap(state), (std::vector<CacheMapRange>{{0, 0x200000, WB}, {0x200000, Top36, UC}}));
  }
  {
    SCOPED_TRACE("a pair without its valid bit is not there");
    MtrrRegisterState::Pair invalid = wbFirst;
    invalid.mask &= ~uint64_t{0x800};
    EXPECT_EQ(DecodeCacheMap(Registers({invalid}, Enabled | UC)), (std::vector<CacheMapRange>{{0, Top36, UC}}));
  }
}

TEST(CacheMap, APairWithHolesInItsMaskMatchesEachOfItsSpans) {
  // Mask bits 12 and 14 clear: 8 KiB blocks at 0x100000 and 0x104000.
  const uint64_t mask = ((Top36 - 1) & ~uint64_t{0xFFF} & ~uint64_t{0x4000}) | 0x800;
  EXPECT_EQ(DecodeCacheMap(Registers({{0x100000 | UC, mask & ~uint64_t{0x1000}}})),
            (std::vector<CacheMapRange>{{0, 0x100000, WB}, {0x100000, 0x102000, UC}, {0x102000, 0x104000, WB},
                                        {0x104000, 0x106000, UC}, {0x106000, Top36, WB}}));

  // Sixteen hole bits are more spans than a report lists: the pair's reach is undefined.
  // Mask bit 12 set, bits 13-28 clear: 4 KiB blocks spread over [0x20000000, 0x3FFFF000).
  const uint64_t scattered = ((Top36 - 1) & ~uint64_t{0xFFF} & ~uint64_t{0x1FFFE000}) | 0x800;
  EXPECT_EQ(DecodeCacheMap(Registers({{0x20000000 | WT, scattered}})),
            (std::vector<CacheMapRange>{{0, 0x20000000, WB}, {0x20000000, 0x3FFFF000, std::nullopt},
                                        {0x3FFFF000, Top36, WB}}));
}

TEST(CacheMap, IsReadFromTheMachineAndOnlyWhenTheBootWroteAnMtrr) {
  platform::Machine machine;
  machine.SetCpuid(0x80000000, 0x80000008, 0, 0, 0);
  machine.SetCpuid(0x80000008, 39, 0, 0, 0);
  machine.SetMsr(0xFE, 0x102);  // two pairs
  machine.SetMsr(0x2FF, Enabled | WB);
  machine.SetMsr(0x200, 0x80000000 | UC);
  machine.SetMsr(0x201, 0x7F80000800);
  machine.SetMsr(0x204, 0 | UC);  // pair 2: beyond VCNT, never looked at
  machine.SetMsr(0x205, 0x800);

  EXPECT_TRUE(platform::CaptureCacheMap(machine).empty());
  machine.WriteMsr(0x1A0, 0);  // not an MTRR
  EXPECT_TRUE(platform::CaptureCacheMap(machine).empty());
  // The processor's own record of writes decides, not the access log, which may have no room.
  machine.Log().SetCapacity(0);
  machine.WriteMsr(0x259, 0);  // a guest write of a fixed range
  EXPECT_EQ(platform::CaptureCacheMap(machine),
            (std::vector<CacheMapRange>{{0, 0x80000000, WB}, {0x80000000, 0x100000000, UC},
                                        {0x100000000, uint64_t{1} << 39, WB}}));
}

}  // namespace
