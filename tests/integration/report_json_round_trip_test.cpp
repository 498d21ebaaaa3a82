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
    EXPECT_EQ(platform::ReportToJson(readBack).dump(2), saved);
    EXPECT_EQ(platform::ReportToText(readBack), platform::ReportToText(report));
    const platform::ReportDiff diff = platform::DiffReports(report, readBack);
    EXPECT_TRUE(diff.Empty()) << platform::ReportDiffToText(diff);
    EXPECT_TRUE(platform::DiffReports(readBack, report).Empty());
  }
}

}  // namespace
