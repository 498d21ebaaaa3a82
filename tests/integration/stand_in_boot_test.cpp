// Boots without each stand-in in turn, driven from the boot runner's own table, and boots whose
// stand-ins cannot do their part: every one ends with a report, and a failed install is a boot
// error of that report rather than silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "integration/boot_test_support.h"
#include "platform/boot/stand_ins.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"

namespace {

using platform::AbsentNameOf;
using platform::BootReport;
using platform::StandIn;

class WithoutStandIn : public ::testing::TestWithParam<StandIn> {};

// The module's statuses may be failures; what counts is that the boot reaches its report and that
// leaving a piece out is not mistaken for a piece that failed.
TEST_P(WithoutStandIn, TheBootEndsWithAReport) {
  const std::string name(AbsentNameOf(GetParam().id).name);
  const BootReport report = BootWith({"absent:" + name});
  ASSERT_TRUE(report.entryStatus.has_value());
  EXPECT_EQ(report.postCodes, (std::vector<uint32_t>{0x9600, 0x967F}));
  EXPECT_TRUE(report.bootErrors.empty()) << testing::PrintToString(report.bootErrors);
  EXPECT_NE(platform::ReportToText(report).find("Statuses"), std::string::npos);
  EXPECT_TRUE(platform::ReportToJson(report).contains("hook"));
}

INSTANTIATE_TEST_SUITE_P(EveryAbsentName, WithoutStandIn, ::testing::ValuesIn(platform::StandIns()),
                         [](const ::testing::TestParamInfo<StandIn>& info) {
                           return std::string(AbsentNameOf(info.param.id).name);
                         });

TEST(StandInBoot, WithoutAnyStandInTheModuleStillRunsItsEntry) {
  std::vector<std::string> everything;
  for (const StandIn& row : platform::StandIns()) everything.push_back("absent:" + std::string(AbsentNameOf(row.id).name));
  const BootReport report = BootWith(everything);
  ASSERT_TRUE(report.entryStatus.has_value());
  EXPECT_TRUE(report.callbacks.empty());
  EXPECT_FALSE(report.hook.called);
  EXPECT_TRUE(report.bootErrors.empty());
}

// Without the PCD module every token reads as 0: the hook's enable (token 192) is FALSE, so the
// hook answers Unsupported and leaves the value alone, and the end of PEI still writes the map.
TEST(StandInBoot, WithoutThePcdModuleTheHookIsUnsupportedAndTheBootGoesOn) {
  const BootReport report = BootWith({"absent:PCD_PPI"});
  ASSERT_TRUE(report.hook.called);
  EXPECT_EQ(platform::StatusName(report.hook.status), "Unsupported");
  EXPECT_EQ(report.hook.value, 0xFFFFFFFFu);
  EXPECT_EQ(CallbackStatus(report, "EndOfPeiCallback"), "Success");
  EXPECT_FALSE(report.cacheMap.empty());
  // Only writes through the other PCD service, by token space, are left: the microcode patch.
  for (const platform::PcdWriteReport& write : report.pcdWrites) EXPECT_TRUE(write.tokenSpace) << write.token;
}

bool HasErrorAbout(const BootReport& report, const std::string& what) {
  return std::any_of(report.bootErrors.begin(), report.bootErrors.end(),
                     [&](const std::string& error) { return error.rfind(what, 0) == 0; });
}

// 64 KiB of permanent memory is the HOB list and nothing else: no pool for the hook host's
// interface, none for the silicon code's tables.
TEST(StandInBoot, StandInsThatCannotInstallAreBootErrors) {
  const BootReport report = BootWith({"memory-size=64K"});
  ASSERT_EQ(report.bootErrors.size(), 3u) << testing::PrintToString(report.bootErrors);
  // The PCD module keeps the bytes of pointer tokens in pool too.
  EXPECT_TRUE(HasErrorAbout(report, "bytes of PCD 278 not installed: Out of Resources (the token names no bytes)"));
  EXPECT_TRUE(HasErrorAbout(report, "silicon policy tables not installed: Out of Resources"));
  EXPECT_TRUE(HasErrorAbout(report, "HookHostPpi not installed: Out of Resources (the hook host:"));
  EXPECT_FALSE(report.hook.called);
  EXPECT_EQ(CallbackStatus(report, "PolicyUpdateCallback"), "(not run)");

  const std::string text = platform::ReportToText(report);
  // The first section after the lines that say what made the report.
  EXPECT_EQ(text.find("\n\nBoot errors"), text.find("\n\n")) << text.substr(0, 400);
  EXPECT_NE(text.find("  HookHostPpi not installed: Out of Resources"), std::string::npos);
  const auto json = platform::ReportToJson(report);
  ASSERT_TRUE(json.contains("bootErrors"));
  EXPECT_EQ(json["bootErrors"].size(), 3u);
  EXPECT_EQ(json["bootErrors"][2].get<std::string>().rfind("HookHostPpi not installed", 0), 0u);

  const BootReport healthy = BootWith({});
  EXPECT_TRUE(healthy.bootErrors.empty());
  const platform::ReportDiff diff = platform::DiffReports(healthy, report);
  ASSERT_EQ(diff.bootErrors.size(), 3u);
  EXPECT_EQ(diff.bootErrors[2].change, platform::DiffChange::Added);
  EXPECT_EQ(*diff.bootErrors[2].after, report.bootErrors[2]);
  EXPECT_TRUE(platform::ReportToJson(healthy)["bootErrors"].empty());
  EXPECT_EQ(platform::ReportToText(healthy).find("Boot errors"), std::string::npos);
}

}  // namespace
