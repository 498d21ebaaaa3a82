// When a pair of changed bytes interacts: its boot against its two single boots, thing by thing.
#include <gtest/gtest.h>

#include "platform/sweep/sweep_interaction.h"

namespace {

using platform::ChangedThing;
using platform::SweepPair;
using platform::SweepPairDifference;
using platform::SweepResult;

const SweepPair Pair{{0x609, 1}, {0x60B, 1}};

SweepResult Boot(std::vector<ChangedThing> changes, std::optional<std::string> error = std::nullopt) {
  return {{0, 0}, std::move(error), std::move(changes)};
}

TEST(SweepInteraction, APairDiffersFromItsSingleBootsTakenTogether) {
  struct Case {
    const char* what;
    SweepResult first, second, joint;
    std::vector<SweepPairDifference> differences;
  };
  const ChangedThing field{"policy post SaOptionBlock 0x1C", "0x0", "0x1"};
  const ChangedThing msr{"MSR 0x1A0", "0x0", "0x4"};
  const Case cases[] = {
      {"each alone changes its own thing, together both", Boot({msr}), Boot({field}), Boot({msr, field}), {}},
      {"neither alone, together", Boot({}), Boot({}), Boot({field}), {{field.thing, "0x0", "0x0", "0x1"}}},
      {"one alone, together not", Boot({msr}), Boot({}), Boot({}), {{msr.thing, "0x0", "0x4", "0x0"}}},
      {"one alone, together to another value", Boot({msr}), Boot({}), Boot({{msr.thing, "0x0", "0x8"}}),
       {{msr.thing, "0x0", "0x4", "0x8"}}},
      {"both alone to different values, together one wins", Boot({msr}), Boot({{msr.thing, "0x0", "0x8"}}),
       Boot({{msr.thing, "0x0", "0x8"}}), {}},
      {"both alone to different values, together neither", Boot({msr}), Boot({{msr.thing, "0x0", "0x8"}}),
       Boot({{msr.thing, "0x0", "0xC"}}), {{msr.thing, "0x0", "0x4 | 0x8", "0xC"}}},
      {"summed things are left out", Boot({{"virtual time", "1", "2"}}), Boot({}),
       Boot({{"virtual time", "1", "3"}, {"debug lines", "5", "6"}}), {}},
      {"the boot fails only together", Boot({msr}), Boot({}), Boot({}, "no board"), {{"boot", "made", "made", "failed"}}},
      {"a single boot failed, the pair's did not", Boot({}, "no board"), Boot({}), Boot({field}),
       {{"boot", "made", "failed", "made"}}},
      {"all failed", Boot({}, "no board"), Boot({}), Boot({}, "no board"), {}},
  };
  for (const Case& c : cases) {
    const platform::SweepPairResult result = platform::PairResultOf(Pair, c.first, c.second, c.joint);
    EXPECT_EQ(result.pair, Pair) << c.what;
    EXPECT_EQ(result.differences, c.differences) << c.what;
    // The message is kept only where it is part of what differs.
    EXPECT_EQ(result.error.has_value(), c.joint.error && !c.first.error && !c.second.error) << c.what;
  }
}

}  // namespace
