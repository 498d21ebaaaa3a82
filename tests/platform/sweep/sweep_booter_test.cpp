// The boots of a sweep on the default board: what one changed Setup byte is reduced to, and that
// the booter leaves nothing behind for the boots after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/json/report_json.h"
#include "platform/report/model/policy_sources.h"
#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_outcome.h"
#include "platform/sweep/sweep_summary.h"
#include "platform/sweep/sweep_text.h"
#include "platform/text/number_text.h"
#include "tools/peisim/module_map.h"

namespace {

using platform::ChangedThing;
using platform::SweepResult;

class SweepBooterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = std::make_unique<platform::ModuleImage>(peisim::LinkedModuleImage());
    base_ = std::make_unique<platform::BootReport>(platform::Boot(platform::DefaultBoard(), *module_));
  }
  static void TearDownTestSuite() {
    base_.reset();
    module_.reset();
  }
  SweepBooterTest() : booter_(platform::DefaultBoard(), "Setup", *module_, *base_) {}

  static const ChangedThing* Find(const SweepResult& result, const std::string& thing) {
    const auto found = std::find_if(result.changes.begin(), result.changes.end(),
                                    [&](const ChangedThing& change) { return change.thing == thing; });
    return found == result.changes.end() ? nullptr : &*found;
  }

  static std::unique_ptr<platform::ModuleImage> module_;
  static std::unique_ptr<platform::BootReport> base_;
  platform::SweepBooter booter_;
};

std::unique_ptr<platform::ModuleImage> SweepBooterTest::module_;
std::unique_ptr<platform::BootReport> SweepBooterTest::base_;

// Setup[0x6C] picks the pad pair of PchPadSelectBlock's middle entry 4 (pch_device_rows.h): the
// default board has it set, so clearing it gives the other pair.
TEST_F(SweepBooterTest, AByteTheMappingTablesReadShowsItsPolicyField) {
  const SweepResult result = booter_.Run({0x6C, 0});
  ASSERT_FALSE(result.error) << *result.error;
  const ChangedThing* field = Find(result, "policy post PchPadSelectBlock 0x68");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->before, "0x3743CC0C");
  EXPECT_EQ(field->after, "0x1746CC08");
  EXPECT_NE(Find(result, "policy post PchPadSelectBlock 0x6C"), nullptr);
  // The same boot is not also taken for a change of anything the byte does not reach.
  EXPECT_EQ(Find(result, "virtual time"), nullptr);
}

TEST_F(SweepBooterTest, AByteNoRowReadsChangesNothing) {
  for (const uint8_t value : {0x01, 0x80, 0xFF}) {
    const SweepResult result = booter_.Run({0x6B, value});
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.changes.empty()) << result.changes.front().thing;
  }
}

// Setup[0x52D] is copied into PCD 129 by the early board set-up: each value shows as itself.
TEST_F(SweepBooterTest, EachValueOfAByteIsBootedAsItself) {
  for (const uint8_t value : {0x00, 0x02, 0xFF}) {
    const SweepResult result = booter_.Run({0x52D, value});
    ASSERT_EQ(result.changes.size(), 1u);
    EXPECT_EQ(result.changes[0], (ChangedThing{"PCD 129", "0x1", platform::Hex(value)}));
  }
}

// The booter puts every byte back, and no boot keeps anything of the one before it: after a boot
// that changes hundreds of things (Setup[0x2E], the level that gates the mapping rows), a dead
// byte boots as the unchanged board, and a plain boot gives the report a fresh one gives.
TEST_F(SweepBooterTest, ABootAfterASweepIsLikeAFreshBoot) {
  EXPECT_GT(booter_.Run({0x2E, 0}).changes.size(), 100u);
  EXPECT_FALSE(booter_.Run({0x6C, 0}).changes.empty());
  EXPECT_TRUE(booter_.Run({0x6B, 1}).changes.empty());
  const platform::BootReport after = platform::Boot(platform::DefaultBoard(), *module_);
  EXPECT_EQ(platform::ReportToJson(after).dump(), platform::ReportToJson(*base_).dump());
}

TEST_F(SweepBooterTest, AnOffsetPastTheVariableIsAFailedBootNotACrash) {
  const SweepResult result = booter_.Run({0xE10, 1});
  ASSERT_TRUE(result.error);
  EXPECT_NE(result.error->find("past the end of Setup"), std::string::npos) << *result.error;
}

// Every Setup byte a mapping row reads is named by the sweep: the bytes whose change alone shows
// (Setup[0x6C] picks a pad pair) and those that show nothing alone: Setup[0x3A]'s bits are cleared
// again by the board step, and Setup[0x609] and Setup[0x60B] decide only together.
TEST_F(SweepBooterTest, TheSummaryNamesEveryByteTheMappingRowsRead) {
  platform::SweepOutcome outcome;
  outcome.plan = {"Setup", 0, 0xE0F, {}};
  const platform::BoardDescription board = platform::DefaultBoard();
  outcome.current = board.FindVariable("Setup")->bytes;
  std::vector<uint32_t> read;
  for (const platform::PolicySourceReport& source : platform::MappingRowSources("Setup"))
    for (uint32_t k = 0; k < source.width; ++k) read.push_back(source.offset + k);
  ASSERT_FALSE(read.empty());
  for (const uint32_t offset : read) outcome.results.push_back(booter_.Run({offset, offset == 0x6C ? uint8_t{0} : uint8_t{1}}));
  const platform::SweepSummary summary = platform::SummarizeSweep(outcome);
  EXPECT_EQ(summary.rowRead, read);
  EXPECT_EQ(summary.rowReadUnchanged, (std::vector<uint32_t>{0x3A, 0x609, 0x60B}));
  const std::string text = platform::SweepToText(outcome);
  EXPECT_NE(text.find("read by the mapping rows (4): 0x3A, 0x6C, 0x609, 0x60B"), std::string::npos) << text;
  EXPECT_NE(text.find("of those, changed nothing on their own (3): 0x3A, 0x609, 0x60B"), std::string::npos) << text;
}

// A byte that opens a security item shows as the item's verdict: with the register asking the ME
// option to be held, Setup[0x2E]=0 keeps every domain from running, so the hold never reaches the
// block.
TEST(SweepBooter, AByteThatOpensASecurityItemShowsItsVerdict) {
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  platform::BoardDescription board = platform::DefaultBoard();
  platform::ApplySetOption(board, "mmio8:0xFE001024=4");
  const platform::BootReport base = platform::Boot(board, module);
  platform::SweepBooter booter(board, "Setup", module, base);
  const SweepResult result = booter.Run({0x2E, 0});
  const auto item = std::find_if(result.changes.begin(), result.changes.end(),
                                 [](const ChangedThing& change) { return change.thing == "security me-lock"; });
  ASSERT_NE(item, result.changes.end());
  EXPECT_EQ(item->before, "holds");
  EXPECT_EQ(item->after, "open");
}

TEST(SweepBooter, AVariableTheBoardLacksIsRefusedNamingTheOption) {
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  const platform::BootReport base;
  try {
    platform::SweepBooter booter(platform::DefaultBoard(), "NoSuchVariable", module, base);
    FAIL() << "a booter was made for a variable the board lacks";
  } catch (const platform::InputError& error) {
    EXPECT_NE(std::string(error.what()).find("--variable 'NoSuchVariable'"), std::string::npos) << error.what();
  }
}

}  // namespace
