// ComputeVariableMtrrs on the maps whose answers are known: the order of emission, subtractive
// descriptions, the scratch protocol and the output capacity.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "module/cache/compute_variable_mtrrs.h"

namespace {

constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t GiB = 1ull << 30;

struct CalcCase {
  const char* name;
  CacheType defaultType;
  unsigned width;
  std::vector<CacheRange> ranges;
  UINTN scratchSize;
  UINTN capacity;
  EFI_STATUS status;
  std::vector<CacheRange> mtrrs;  // expected output, in emission order
  UINTN scratchAfter;
  friend void PrintTo(const CalcCase& c, std::ostream* out) { *out << c.name; }
};

class CalculationExample : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalculationExample, GivesTheMtrrsInOrder) {
  const CalcCase& c = GetParam();
  std::vector<CacheRange> ranges = c.ranges;
  std::vector<uint32_t> scratch((c.scratchSize + 3) / 4 + 1);
  UINTN scratchSize = c.scratchSize;
  std::vector<CacheRange> mtrrs(c.capacity + 1, CacheRange{~0ull, ~0ull, CacheWriteBack});
  UINTN count = 99;

  const EFI_STATUS status =
      ComputeVariableMtrrs(c.defaultType, 1ull << (c.width - 1), ranges.data(), static_cast<UINTN>(ranges.size()),
                           scratch.data(), &scratchSize, mtrrs.data(), c.capacity, &count);

  EXPECT_EQ(status, c.status);
  EXPECT_EQ(scratchSize, c.scratchAfter);
  ASSERT_EQ(count, c.mtrrs.size());
  for (size_t i = 0; i < c.mtrrs.size(); ++i) {
    EXPECT_EQ(mtrrs[i].Base, c.mtrrs[i].Base) << "entry " << i;
    EXPECT_EQ(mtrrs[i].Length, c.mtrrs[i].Length) << "entry " << i;
    EXPECT_EQ(mtrrs[i].Type, c.mtrrs[i].Type) << "entry " << i;
  }
  EXPECT_EQ(mtrrs[c.capacity].Base, ~0ull) << "written past the capacity";
}

const std::vector<CacheRange> SmramCarved = {{0, MiB, CacheUncacheable},
                                             {MiB, 0x7B800000 - MiB, CacheWriteBack},
                                             {0x7B800000, 4 * GiB - 0x7B800000, CacheUncacheable},
                                             {4 * GiB, (1ull << 39) - 4 * GiB, CacheWriteBack}};

const std::vector<CacheRange> SmramCarvedMtrrs = {{0x80000000, 2 * GiB, CacheUncacheable},
                                                  {0x7C000000, 64 * MiB, CacheUncacheable},
                                                  {0x7B800000, 8 * MiB, CacheUncacheable},
                                                  {0, MiB, CacheUncacheable}};

INSTANTIATE_TEST_SUITE_P(
    Examples, CalculationExample,
    ::testing::Values(
        CalcCase{"SmramCarvedFromWriteBack", CacheWriteBack, 39, SmramCarved, 0x4000, 9, EFI_SUCCESS,
                 SmramCarvedMtrrs, 0x4000},
        // 27 vertices in the first block: 27 * 32 + 27 * 27 = 1593 bytes.
        CalcCase{"ScratchTooSmallRaisesToLargestNeed", CacheWriteBack, 39, SmramCarved, 256, 9, EFI_BUFFER_TOO_SMALL,
                 {}, 1593},
        CalcCase{"ExactScratchIsEnough", CacheWriteBack, 39, SmramCarved, 1593, 9, EFI_SUCCESS, SmramCarvedMtrrs,
                 1593},
        CalcCase{"OneByteShortIsNot", CacheWriteBack, 39, SmramCarved, 1592, 9, EFI_BUFFER_TOO_SMALL, {}, 1593},
        // The first failed append ends the call; what was appended stays.
        CalcCase{"CapacityThree", CacheWriteBack, 39, SmramCarved, 0x4000, 3, EFI_OUT_OF_RESOURCES,
                 {SmramCarvedMtrrs[0], SmramCarvedMtrrs[1], SmramCarvedMtrrs[2]}, 0x4000},
        // UC on top of one WB block instead of sixteen WB blocks for [1 MiB, 0x7F000000).
        CalcCase{"SubtractiveUcOverWriteBack",
                 CacheUncacheable,
                 36,
                 {{0, MiB, CacheUncacheable},
                  {MiB, 0x7F000000 - MiB, CacheWriteBack},
                  {0x7F000000, (1ull << 36) - 0x7F000000, CacheUncacheable}},
                 0x4000,
                 8,
                 EFI_SUCCESS,
                 {{0, 2 * GiB, CacheWriteBack}, {0, MiB, CacheUncacheable}, {0x7F000000, 16 * MiB, CacheUncacheable}},
                 0x4000},
        // The top of the space is aligned to the whole space: the walk past the last whole block
        // must stop there, not add 2^63 to 2^63 and start over from 0.
        CalcCase{"TopOfA63BitSpace", CacheWriteBack, 63, {{0, 1ull << 63, CacheUncacheable}}, 0, 4, EFI_SUCCESS,
                 {{0, 1ull << 62, CacheUncacheable}, {1ull << 62, 1ull << 62, CacheUncacheable}}, 0},
        // Ranges of the default type produce nothing; a map of only the default produces nothing.
        CalcCase{"AllDefault", CacheWriteBack, 39, {{0, 1ull << 39, CacheWriteBack}}, 0x4000, 4, EFI_SUCCESS, {},
                 0x4000},
        // Whole aligned blocks inside one range need no search and no scratch.
        CalcCase{"WholeBlocksNeedNoScratch",
                 CacheUncacheable,
                 32,
                 {{0, 2 * GiB, CacheWriteBack}, {2 * GiB, 2 * GiB, CacheUncacheable}},
                 0,
                 4,
                 EFI_SUCCESS,
                 {{0, 2 * GiB, CacheWriteBack}},
                 0},
        // Blocks are solved from the bottom up, each block's MTRRs from its top down: WT with UC on
        // top for the first block, then one UC block.
        CalcCase{"BlocksUpwardsEachDownwards",
                 CacheWriteBack,
                 24,
                 {{0, 0x300000, CacheWriteThrough},
                  {0x300000, 0x100000, CacheUncacheable},
                  {0x400000, 0xC00000 - 0x400000, CacheWriteBack},
                  {0xC00000, 0x400000, CacheUncacheable}},
                 0x4000,
                 8,
                 EFI_SUCCESS,
                 {{0, 0x400000, CacheWriteThrough}, {0x300000, 0x100000, CacheUncacheable},
                  {0xC00000, 0x400000, CacheUncacheable}},
                 0x4000},
        // One WB cover over [0, 8 MiB) with a WT/UC run on top; the UC piece lies over the cover,
        // so it needs its own MTRR although UC is the default. Direct description: four MTRRs.
        CalcCase{"ThreeTypesNested",
                 CacheUncacheable,
                 24,
                 {{0, 0x100000, CacheWriteBack},
                  {0x100000, 0x80000, CacheWriteThrough},
                  {0x180000, 0x80000, CacheUncacheable},
                  {0x200000, 0x600000, CacheWriteBack},
                  {0x800000, 0x800000, CacheUncacheable}},
                 0x4000,
                 8,
                 EFI_SUCCESS,
                 {{0, 0x800000, CacheWriteBack}, {0x180000, 0x80000, CacheUncacheable},
                  {0x100000, 0x80000, CacheWriteThrough}},
                 0x4000}),
    [](const ::testing::TestParamInfo<CalcCase>& info) { return std::string(info.param.name); });

}  // namespace
