// What a sweep's summary makes of its results: the bytes that matter, dead and unvaried ranges,
// failed boots, and the things more than one byte reaches.
#include <gtest/gtest.h>

#include "platform/sweep/sweep_summary.h"

namespace {

using platform::ChangedThing;
using platform::OffsetRange;
using platform::SweepCollision;
using platform::SweepOutcome;
using platform::SweepResult;
using platform::SweepVariation;

ChangedThing Thing(const std::string& name) { return {name, "0x0", "0x1"}; }

// Offsets 0-9: 0 and 1 dead, 2 and 5 reach the same field, 3 only moves the virtual time (as 5
// does), 4 failed, 6-7 were not varied (the values asked for were their own), 8 matters with one
// value and not the other, 9 dead.
SweepOutcome Outcome() {
  SweepOutcome outcome;
  outcome.plan = {"Setup", 0, 9, {platform::SweepValues::Kind::List, {1, 2}}};
  outcome.current = std::vector<uint8_t>(16, 0);
  outcome.current[6] = outcome.current[7] = 1;
  const auto boot = [&](uint32_t offset, uint8_t value, std::vector<ChangedThing> changes) {
    outcome.results.push_back({{offset, value}, std::nullopt, std::move(changes)});
  };
  boot(0, 1, {});
  boot(1, 1, {});
  boot(2, 1, {Thing("policy post Block 0x20"), Thing("virtual time")});
  boot(3, 1, {Thing("virtual time")});
  outcome.results.push_back({{4, 1}, "no board", {}});
  boot(5, 1, {Thing("MSR 0x1A0"), Thing("virtual time")});
  boot(5, 2, {Thing("policy post Block 0x20")});
  boot(8, 1, {});
  boot(8, 2, {Thing("MSR 0x1A0")});
  boot(9, 1, {});
  return outcome;
}

TEST(SweepSummary, SortsTheBytesByWhatTheirBootsDid) {
  const platform::SweepSummary summary = platform::SummarizeSweep(Outcome());
  EXPECT_EQ(summary.boots, 10u);
  EXPECT_EQ(summary.matter, (std::vector<uint32_t>{2, 3, 4, 5, 8}));
  EXPECT_EQ(summary.dead, (std::vector<OffsetRange>{{0, 1}, {9, 9}}));
  EXPECT_EQ(summary.notVaried, (std::vector<OffsetRange>{{6, 7}}));
  EXPECT_EQ(summary.failed, (std::vector<SweepVariation>{{4, 1}}));
}

// Virtual time moves with any change of path, so bytes 2, 3 and 5 sharing it is no collision; a
// byte that reaches a thing with two of its values is one byte.
TEST(SweepSummary, ACollisionIsAThingReachedFromTwoBytes) {
  const platform::SweepSummary summary = platform::SummarizeSweep(Outcome());
  EXPECT_EQ(summary.collisions, (std::vector<SweepCollision>{{"policy post Block 0x20", {2, 5}}, {"MSR 0x1A0", {5, 8}}}));
}

TEST(SweepSummary, RangesAreWrittenAsTheOptionTakesThem) {
  EXPECT_EQ(platform::OffsetRangeText({0x10, 0x1F}), "0x10-0x1F");
  EXPECT_EQ(platform::OffsetRangeText({0x52D, 0x52D}), "0x52D");
}

}  // namespace
