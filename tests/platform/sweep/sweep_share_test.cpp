// The shares of a sweep: every boot of the plan, single or pair, in exactly one share, the shares
// interleaved every N-th boot, and a boot read back from a file known to be the share's or not.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sweep/sweep_share.h"

namespace {

using platform::SweepPair;
using platform::SweepPlan;
using platform::SweepShare;
using platform::SweepShareBoots;
using platform::SweepValues;
using platform::SweepVariation;

// Offsets 2-6; byte 4 is 0x80, so the list 0,1 gives it two changes and the others one.
const std::vector<uint8_t> Bytes = {9, 9, 0, 0, 0x80, 0, 0, 9};
const SweepPlan Singles{"Setup", 2, 6, {SweepValues::Kind::List, {0, 1}}, false};
const SweepPlan Pairs{"Setup", 2, 6, {SweepValues::Kind::List, {0, 1}}, true};

TEST(SweepShare, EveryBootIsInExactlyOneShareEveryNthFromTheKth) {
  for (const SweepPlan& plan : {Singles, Pairs}) {
    const SweepShareBoots whole(plan, Bytes, {1, 1});
    ASSERT_EQ(whole.Singles().size(), 6u);
    // 6 singles; the two of offset 4 never pair with each other: 15 pairs less 1.
    ASSERT_EQ(whole.Pairs().size(), plan.pairs ? 14u : 0u);
    EXPECT_EQ(whole.AllPairs(), whole.Pairs().size());
    for (const uint32_t count : {1u, 2u, 3u, 4u, 20u}) {
      std::vector<SweepVariation> singles(whole.Singles().size());
      std::vector<SweepPair> pairs(whole.Pairs().size());
      size_t singlesSeen = 0, pairsSeen = 0;
      for (uint32_t index = 1; index <= count; ++index) {
        const SweepShareBoots share(plan, Bytes, {index, count});
        EXPECT_EQ(share.SharePairs(), share.Pairs().size());
        // A sweep of pairs measures each pair against the singles, so every share has them all.
        if (plan.pairs) EXPECT_EQ(share.Singles(), whole.Singles());
        for (size_t i = 0; !plan.pairs && i < share.Singles().size(); ++i, ++singlesSeen)
          singles.at(index - 1 + i * count) = share.Singles()[i];
        for (size_t i = 0; i < share.Pairs().size(); ++i, ++pairsSeen) pairs.at(index - 1 + i * count) = share.Pairs()[i];
      }
      if (!plan.pairs) {
        EXPECT_EQ(singlesSeen, whole.Singles().size()) << count;
        EXPECT_EQ(singles, whole.Singles()) << count;
      }
      EXPECT_EQ(pairsSeen, whole.Pairs().size()) << count;
      EXPECT_EQ(pairs, whole.Pairs()) << count;
    }
  }
}

TEST(SweepShare, PairsComeByTheirFirstChangeThenTheirSecondAtAHigherOffset) {
  const SweepShareBoots whole(Pairs, Bytes, {1, 1});
  const std::vector<SweepPair> firstRow(whole.Pairs().begin(), whole.Pairs().begin() + 5);
  EXPECT_EQ(firstRow, (std::vector<SweepPair>{{{2, 1}, {3, 1}}, {{2, 1}, {4, 0}}, {{2, 1}, {4, 1}}, {{2, 1}, {5, 1}},
                                              {{2, 1}, {6, 1}}}));
  for (size_t i = 0; i < whole.Pairs().size(); ++i) {
    EXPECT_LT(whole.Pairs()[i].first.offset, whole.Pairs()[i].second.offset);
    EXPECT_EQ(whole.PairPosition(whole.Pairs()[i]), i);
  }
}

TEST(SweepShare, ABootReadBackIsTheSharesOrNot) {
  const SweepShareBoots second(Pairs, Bytes, {2, 3});
  const SweepShareBoots whole(Pairs, Bytes, {1, 1});
  for (const SweepPair& pair : whole.Pairs())
    EXPECT_EQ(second.HasPair(pair), std::count(second.Pairs().begin(), second.Pairs().end(), pair) == 1);
  const SweepPair notPlanned[] = {{{4, 0}, {4, 1}}, {{3, 1}, {2, 1}}, {{2, 1}, {3, 0x80}}, {{2, 1}, {7, 1}}};
  for (const SweepPair& pair : notPlanned) EXPECT_FALSE(second.HasPair(pair));
  EXPECT_TRUE(second.HasSingle({4, 0}));
  EXPECT_FALSE(second.HasSingle({4, 0x80}));
  // Without pairs the singles are shared out too.
  const SweepShareBoots singles(Singles, Bytes, {2, 3});
  EXPECT_EQ(singles.Singles(), (std::vector<SweepVariation>{{3, 1}, {5, 1}}));
  EXPECT_TRUE(singles.HasSingle({3, 1}));
  EXPECT_FALSE(singles.HasSingle({2, 1}));
  EXPECT_FALSE(singles.HasPair({{2, 1}, {3, 1}}));
}

TEST(SweepShare, AShareIsNamedAsTheOptionTakesIt) { EXPECT_EQ(platform::SweepShareText({3, 8}), "3/8"); }

}  // namespace
