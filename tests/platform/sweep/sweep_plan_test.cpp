// Which boots a sweep plans for each byte.
#include <gtest/gtest.h>

#include "platform/sweep/sweep_plan.h"

namespace {

using platform::SweepPlan;
using platform::SweepValues;
using platform::SweepVariation;
using Kind = SweepValues::Kind;

// The index is the byte's offset in the variable.
const std::vector<uint8_t> Bytes = {0x00, 0x01, 0x80, 0x00};

TEST(SweepPlan, ByDefaultAByteThatIsZeroIsSetToOneAndAnyOtherToZero) {
  // Both offsets are inclusive, so 0 to 3 covers all four bytes.
  const SweepPlan plan{"Setup", 0, 3, {}};
  EXPECT_EQ(platform::PlanVariations(plan, Bytes),
            (std::vector<SweepVariation>{{0, 1}, {1, 0}, {2, 0}, {3, 1}}));
}

TEST(SweepPlan, AValueEqualToTheBytesOwnIsNoBoot) {
  struct Case {
    SweepValues values;
    std::vector<SweepVariation> expected;
  };
  // Only offsets 1 and 2 are swept, holding 0x01 and 0x80. From the list 0x80, 0x01, 0x80 each
  // byte drops its own value and keeps the other, giving one boot each. With 0x01 alone, offset 1
  // has no boot at all.
  const Case cases[] = {
      // Listed values in their order, a repeated one once, the byte's own value left out.
      {{Kind::List, {0x80, 0x01, 0x80}}, {{1, 0x80}, {2, 0x01}}},
      {{Kind::List, {0x01}}, {{2, 0x01}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::PlanVariations({"Setup", 1, 2, c.values}, Bytes), c.expected) << platform::SweepValuesText(c.values);
}

TEST(SweepPlan, AllIsEveryValueButTheBytesOwn) {
  const std::vector<SweepVariation> variations = platform::PlanVariations({"Setup", 2, 2, {Kind::All, {}}}, Bytes);
  // The byte holds 0x80, so 255 of the 256 values remain. Index 0x7F is still the value itself,
  // and from index 0x80 on each value is one higher than its index.
  ASSERT_EQ(variations.size(), 255u);
  EXPECT_EQ(variations.front(), (SweepVariation{2, 0x00}));
  EXPECT_EQ(variations[0x7F], (SweepVariation{2, 0x7F}));
  EXPECT_EQ(variations[0x80], (SweepVariation{2, 0x81}));
  EXPECT_EQ(variations.back(), (SweepVariation{2, 0xFF}));
}

TEST(SweepPlan, ValuesAreNamedAsTheResumeHeaderKeepsThem) {
  EXPECT_EQ(platform::SweepValuesText({}), "default");
  EXPECT_EQ(platform::SweepValuesText({Kind::All, {}}), "all");
  // The values are joined without spaces and keep the order in which they were given.
  EXPECT_EQ(platform::SweepValuesText({Kind::List, {0, 1, 0x80}}), "0x0,0x1,0x80");
}

}  // namespace
