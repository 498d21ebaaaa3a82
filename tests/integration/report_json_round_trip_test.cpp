// A saved JSON report read back is the report that was saved: printed again it gives the same
// bytes, and the comparison finds nothing between it and the boot it came from. Over every
// scenario, so that every section meets values its reader must take back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "integration/boot_test_support.h"
#include "platform/board/scenario_loader.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/read/report_from_json.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"

namespace {

struct Boot {
  std::string name;
  std::string scenario;  // empty: the default board
  std::vector<std::string> sets;
  bool trace = false;
};

std::vector<Boot> Boots() {
  std::vector<Boot> boots = {{"default board", "", {}, false},
                             {"with the access trace", "", {}, true},
                             {"a failed callback", "", {"missing:Setup"}, false},
                             {"no logo", "", {"logo=none"}, false}};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator("scenarios"))
    if (entry.path().extension() == ".toml") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) boots.push_back({file.filename().string(), file.string(), {}, false});
  return boots;
}

// The first line where two reports' texts part, or empty when they are the same: a whole report is
// too long for a readable message of its own.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at]) line += a[at++] == '\n';
  const auto lineAt = [at](const std::string& text) {
    const size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return text.substr(from, text.find('\n', from) - from);
  };
  return "line " + std::to_string(line) + ":\n  " + lineAt(a) + "\n  " + lineAt(b);
}

platform::BootReport BootOf(const Boot& boot) {
  platform::BoardDescription board = platform::DefaultBoard();
  if (!boot.scenario.empty()) platform::ApplyScenarioFile(board, boot.scenario);
  for (const auto& change : boot.sets) platform::ApplySetOption(board, change);
  platform::BootOptions options;
  options.trace = boot.trace;
  return platform::Boot(board, peisim::LinkedModuleImage(), options);
}

TEST(ReportJsonRoundTrip, EveryScenarioReadsBackAsItWasSaved) {
  for (const Boot& boot : Boots()) {
    SCOPED_TRACE(boot.name);
    const platform::BootReport report = BootOf(boot);
    const std::string saved = platform::ReportToJson(report).dump(2);
    const platform::BootReport readBack = platform::ReportFromJson(nlohmann::ordered_json::parse(saved));
    EXPECT_EQ(FirstDifference(saved, platform::ReportToJson(readBack).dump(2)), "");
    EXPECT_EQ(FirstDifference(platform::ReportToText(report), platform::ReportToText(readBack)), "");
    const platform::ReportDiff diff = platform::DiffReports(report, readBack);
    EXPECT_TRUE(diff.Empty()) << platform::ReportDiffToText(diff);
    EXPECT_TRUE(platform::DiffReports(readBack, report).Empty());
    // The JSON as the printer builds it, before any text: its counts are signed integers there.
    EXPECT_EQ(platform::ReportToJson(platform::ReportFromJson(platform::ReportToJson(report))), platform::ReportToJson(report));
  }
}

// The report is written as a stream; read by the library and printed again with the indent the
// report uses, it gives the same bytes: well-formed, and laid out as the library lays out a tree.
TEST(ReportJsonRoundTrip, EveryScenarioStreamsTheBytesTheLibraryPrints) {
  for (const Boot& boot : Boots()) {
    SCOPED_TRACE(boot.name);
    const std::string streamed = platform::ReportToJsonText(BootOf(boot));
    EXPECT_EQ(FirstDifference(streamed, nlohmann::ordered_json::parse(streamed).dump(2)), "");
  }
}

// Values no scenario reaches, in every section whose reader could drop or mistake them.
TEST(ReportJsonRoundTrip, ValuesNoScenarioReachesReadBackToo) {
  platform::BootReport report = BootOf({"default board", "", {}, false});
  ASSERT_FALSE(report.gpio.pads.empty());
  ASSERT_TRUE(report.logo && !report.logo->pixels.empty());
  report.warnings.push_back({"access-log-full", "the access log", 200000, 17});
  report.callbacks.push_back({"0x00001234", 0x80000063});  // a status without a text of its own
  report.entryStatus.reset();
  report.hook = {true, 0x80000003, 0xFFFFFFFF};
  report.hobs.push_back({3, 8, std::nullopt, "", {}, {}});
  report.pcdWrites.push_back({7, ~uint64_t{0}, std::nullopt});
  report.cacheMap.push_back({uint64_t{1} << 40, uint64_t{1} << 41, 2});  // a reserved type
  report.cacheMap.push_back({uint64_t{1} << 41, uint64_t{1} << 42, std::nullopt});
  report.gpio.pads[0].after.dw2 = 0x00FF00FF;
  report.gpio.pads[0].after.owner = 2;
  report.gpio.unlockHob = std::vector<platform::GpioUnlockEntryReport>{{std::nullopt, std::nullopt, 1, 2}};
  report.lpc.genericRanges[3] = {std::nullopt, 0xFFFFFFFF};
  report.logo->pixels[5] ^= 0xFF;
  report.pciInterrupts.entries.push_back({0x1F, 7, 9, 0xFF});
  report.crashLog.hob = std::vector<platform::CrashLogEntryReport>{{0xFFFFF000, 0, {}}, {0x42000000, 2, {1, 2}}};
  report.ecService.calls.push_back({{platform::BoardDescription::EcCall::Kind::Data, 0x5A}, 0x80000007, 0xFF});
  report.rootPorts.back().flag.reset();
  report.rootPorts.back().checks.push_back({9, platform::RootPortFinding::AfterSecondRetrain, 12, false});

  const std::string saved = platform::ReportToJsonText(report);
  EXPECT_EQ(FirstDifference(saved, nlohmann::ordered_json::parse(saved).dump(2)), "");
  const platform::BootReport readBack = platform::ReportFromJson(nlohmann::ordered_json::parse(saved));
  EXPECT_EQ(FirstDifference(saved, platform::ReportToJsonText(readBack)), "");
  const platform::ReportDiff diff = platform::DiffReports(report, readBack);
  EXPECT_TRUE(diff.Empty()) << platform::ReportDiffToText(diff);

  // The digest stands for the pixels: other pixels are a difference against the saved report.
  platform::BootReport otherPixels = report;
  otherPixels.logo->pixels[6] ^= 0xFF;
  EXPECT_TRUE(platform::DiffReports(otherPixels, readBack).logo);
}

}  // namespace
