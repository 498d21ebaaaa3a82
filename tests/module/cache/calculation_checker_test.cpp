// The calculation against an independent reading of its output: over thousands of random maps of
// two and of three types, every MTRR set it produces must give every address exactly its type.
#include <gtest/gtest.h>

#include <ostream>

#include <random>

#include "calculation_runner.h"
#include "module/cache/compute_variable_mtrrs.h"
#include "effective_map.h"
#include "random_map.h"

namespace mtrr_check {
namespace {

constexpr uint32_t UC = 0, WC = 1, WT = 4, WP = 5, WB = 6;
constexpr uint32_t AllTypes[] = {UC, WC, WT, WP, WB};

// The checker must itself be able to fail: each of these MTRR sets gets some address wrong.
TEST(EffectiveMapChecker, FindsEachKindOfWrongSet) {
  const std::vector<Span> map = {{0, 0x1000, UC}, {0x1000, 0x3000, WB}, {0x4000, 0x4000, WT}};
  struct Wrong {
    const char* why;
    std::vector<Span> mtrrs;
    uint32_t defaultType;
  };
  const Wrong wrongs[] = {
      {"missing UC", {{0x4000, 0x4000, WT}}, WB},
      {"WT where WB is wanted", {{0, 0x1000, UC}, {0, 0x8000, WT}}, WB},
      {"WC over WB is undefined", {{0, 0x1000, UC}, {0x4000, 0x4000, WT}, {0x2000, 0x2000, WC}}, WB},
      {"reaches past the map", {{0, 0x1000, UC}, {0x4000, 0x4000, WT}, {0x8000, 0x8000, WB}}, WB},
      {"default UC leaves WB uncovered", {{0x4000, 0x4000, WT}}, UC},
  };
  for (const Wrong& w : wrongs) EXPECT_NE(CompareWithMap(w.mtrrs, w.defaultType, map), "") << w.why;
  EXPECT_EQ(CompareWithMap({{0, 0x1000, UC}, {0x4000, 0x4000, WT}}, WB, map), "");
  EXPECT_EQ(CompareWithMap({{0, 0x8000, WB}, {0, 0x1000, UC}, {0x4000, 0x4000, WT}}, UC, map), "");
}

struct Family {
  const char* name;
  std::vector<std::vector<uint32_t>> typeSets;
  friend void PrintTo(const Family& c, std::ostream* out) { *out << c.name; }
};

class RandomMaps : public ::testing::TestWithParam<Family> {};

TEST_P(RandomMaps, EveryAddressGetsItsType) {
  std::mt19937_64 random(0x5EED0000u + GetParam().typeSets.size());
  const unsigned widths[] = {36, 39, 46};
  int maps = 0;
  for (const std::vector<uint32_t>& types : GetParam().typeSets) {
    for (const unsigned width : widths) {
      for (int k = 0; k < 150; ++k, ++maps) {
        // Boundaries no finer than 2^(width-20): at most about 40 vertices per range, so blocks of
        // six ranges stay within the 16 KiB of scratch of the first attempt or near it.
        const RandomMapShape shape{width, width - 20, 6, types};
        const std::vector<Span> map = MakeRandomMap(random, shape);
        const uint32_t defaultType = AllTypes[random() % 5];
        const CalculationResult result = RunCalculation(map, width, defaultType);
        ASSERT_EQ(result.status, EFI_SUCCESS) << "map " << maps;
        ASSERT_EQ(CheckBlockShapes(result.mtrrs, 1ull << (width - 1)), "") << "map " << maps;
        ASSERT_EQ(CompareWithMap(result.mtrrs, defaultType, map), "") << "map " << maps << ", default " << defaultType;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calculation, RandomMaps,
    ::testing::Values(Family{"TwoTypes",
                             {{UC, WB}, {UC, WT}, {WT, WB}, {UC, WC}, {UC, WP}, {WC, WB}, {WP, WB}, {WC, WP}}},
                      Family{"ThreeTypes", {{UC, WT, WB}, {UC, WC, WB}, {UC, WP, WB}, {UC, WC, WT}, {WC, WT, WB}}}),
    [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// Fine boundaries make blocks larger than 16 KiB of scratch holds: the first attempt reports the
// need, the second succeeds with it, and the result is still exact.
TEST(RandomMapsScratch, RaisedSizeIsEnoughAndResultExact) {
  std::mt19937_64 random(0x5C7A7C4);
  int raised = 0;
  for (int k = 0; k < 300; ++k) {
    // Many fine boundaries below 4 GiB, where one block holds them all.
    const RandomMapShape shape{39, 12, 10, {UC, WT, WB}, 32, 16};
    const std::vector<Span> map = MakeRandomMap(random, shape);
    const CalculationResult result = RunCalculation(map, 39, WB);
    ASSERT_EQ(result.status, EFI_SUCCESS) << "map " << k;
    if (result.scratchNeeded != 0) ++raised;
    ASSERT_EQ(CompareWithMap(result.mtrrs, WB, map), "") << "map " << k;
  }
  EXPECT_GT(raised, 0) << "no map needed more than 16 KiB: the retry path went untested";
}

// ---- Blocks beyond 255 vertices, whose path costs no longer fit in a byte ----

struct LargeBlock {
  std::vector<Span> map;
  uint32_t defaultType;
};

// pairs x [1 MiB of first, 1 MiB of second] from 0, then rest up to 2^39: one block of 2 x pairs
// one-megabyte pieces below 2^38 and the aligned pieces up to it.
LargeBlock Alternating(unsigned pairs, uint32_t first, uint32_t second, uint32_t rest, uint32_t defaultType) {
  constexpr uint64_t MiB = 1ull << 20;
  LargeBlock block{{}, defaultType};
  for (uint64_t k = 0; k < pairs; ++k) {
    block.map.push_back({2 * k * MiB, MiB, first});
    block.map.push_back({(2 * k + 1) * MiB, MiB, second});
  }
  if (rest == second) {
    block.map.back().length = (1ull << 39) - block.map.back().base;
  } else {
    block.map.push_back({2 * pairs * MiB, (1ull << 39) - 2 * pairs * MiB, rest});
  }
  return block;
}

TEST(LargeBlocks, AreSolvedWithTheScratchTheyNeed) {
  // 130 UC megabytes between WB ones, default WB: 260 pieces below 260 MiB, 15 aligned WB pieces
  // from there to 2^38, and the closing vertex make 276, whose two-byte costs need
  // 276 * 32 + 2 * 276 * 276 bytes.
  const LargeBlock block = Alternating(130, UC, WB, WB, WB);
  constexpr UINTN Need = 276 * 32 + 2 * 276 * 276;
  const CalculationResult result = RunCalculation(block.map, 39, block.defaultType, 512);
  ASSERT_EQ(result.status, EFI_SUCCESS);
  EXPECT_EQ(result.scratchNeeded, Need);
  EXPECT_EQ(CompareWithMap(result.mtrrs, block.defaultType, block.map), "");
  // One UC MTRR per separate UC megabyte is the least any description can use.
  EXPECT_EQ(result.mtrrs.size(), 130u);

  std::vector<CacheRange> ranges;
  for (const Span& s : block.map) ranges.push_back(CacheRange{s.base, s.length, static_cast<CacheType>(s.type)});
  std::vector<uint32_t> scratch(Need / 4);
  std::vector<CacheRange> mtrrs(512);
  UINTN count = 0;
  UINTN oneByteShort = Need - 1;
  EXPECT_EQ(ComputeVariableMtrrs(CacheWriteBack, 1ull << 38, ranges.data(), static_cast<UINTN>(ranges.size()),
                                 scratch.data(), &oneByteShort, mtrrs.data(), 512, &count),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(oneByteShort, Need);
}

// Default UC, 300 WB megabytes between UC ones: described directly, 300 WB MTRRs. A WB cover has
// to carry every UC megabyte inside it, which takes more; kept in bytes, the cost of such a cover
// wraps past 255 to a small number, wins, and the result needs more MTRRs than it should.
TEST(LargeBlocks, CostsAboveAByteDoNotWrap) {
  const LargeBlock block = Alternating(300, WB, UC, UC, UC);
  const CalculationResult result = RunCalculation(block.map, 39, block.defaultType, 512);
  ASSERT_EQ(result.status, EFI_SUCCESS);
  EXPECT_EQ(CompareWithMap(result.mtrrs, block.defaultType, block.map), "");
  EXPECT_EQ(result.mtrrs.size(), 300u);
}

// Many fine boundaries below 4 GiB in one block of hundreds of vertices, of two and three types.
TEST(LargeBlocks, RandomFineMapsGetEveryAddressRight) {
  std::mt19937_64 random(0x1A26EB10C);
  int large = 0;
  for (int k = 0; k < 40; ++k) {
    const std::vector<uint32_t> types = k % 2 == 0 ? std::vector<uint32_t>{UC, WT, WB} : std::vector<uint32_t>{UC, WB};
    const RandomMapShape shape{39, 12, 60, types, 32, 20};
    const std::vector<Span> map = MakeRandomMap(random, shape);
    const uint32_t defaultType = AllTypes[random() % 5];
    const CalculationResult result = RunCalculation(map, 39, defaultType, 1024);
    ASSERT_EQ(result.status, EFI_SUCCESS) << "map " << k;
    // A block of more than 255 vertices needs at least 256 * 32 + 2 * 256 * 256 bytes.
    if (result.scratchNeeded >= 256 * 32 + 2 * 256 * 256) ++large;
    ASSERT_EQ(CheckBlockShapes(result.mtrrs, 1ull << 38), "") << "map " << k;
    ASSERT_EQ(CompareWithMap(result.mtrrs, defaultType, map), "") << "map " << k << ", default " << defaultType;
  }
  EXPECT_GT(large, 10) << "too few maps made a block beyond 255 vertices";
}

}  // namespace
}  // namespace mtrr_check
