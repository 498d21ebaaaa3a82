// The calculation against an independent reading of its output: over thousands of random maps of
// two and of three types, every MTRR set it produces must give every address exactly its type.
#include <gtest/gtest.h>

#include <ostream>

#include <random>

#include "calculation_runner.h"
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
        // Boundaries no finer than 2^(width-20): at most about 40 vertices per range, so a block of
        // six ranges stays within the 255 vertices that byte-sized costs allow.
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

}  // namespace
}  // namespace mtrr_check
