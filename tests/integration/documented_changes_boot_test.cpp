// Every concrete change that the `--set` table of docs/scenarios.md writes out boots and shows in the
// report. The table is read from the docs file at test time, so a new row's example is tried without
// a list here to forget. A backticked change in a row counts as an example when it applies to the
// board (a form with placeholders, `pcd:TOKEN=V`, does not and is passed over); one the text calls
// the default ("(the default board)", "Default `...`") is the board already and is passed over too.
// Within a row the examples apply one after the other, so an example that needs another first (a
// capability list of a described function) names it before itself. Each example must then change
// the boot's JSON report against the board before it: the JSON text is compared rather than the
// report comparison, which leaves some sections out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/board/input_error.h"
#include "platform/report/json/report_json.h"
#include "tests/integration/boot_test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceTree = fs::path(__FILE__).parent_path().parent_path().parent_path();

struct DocumentedExample {
  size_t line;
  std::string change;
};

// The rows of the table under "## `--set` changes", each with its backticked texts in order and
// whether the text around one calls it the default.
std::vector<std::vector<DocumentedExample>> ChangeTableRows() {
  std::ifstream docs(SourceTree / "docs" / "scenarios.md");
  std::string line;
  bool inSection = false;
  size_t number = 0;
  std::vector<std::vector<DocumentedExample>> rows;
  const std::regex code("`([^`]+)`");
  while (std::getline(docs, line)) {
    ++number;
    if (line.starts_with("## ")) inSection = line.find("`--set` changes") != std::string::npos;
    if (!inSection || !line.starts_with("| `")) continue;
    std::vector<DocumentedExample> row;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), code); it != std::sregex_iterator(); ++it) {
      const size_t at = static_cast<size_t>(it->position(0));
      const std::string after = line.substr(at + it->length(0), 24);
      const std::string before = line.substr(at >= 8 ? at - 8 : 0, at >= 8 ? 8 : at);
      if (after.find("default") != std::string::npos || before.find("Default") != std::string::npos ||
          before.find("default") != std::string::npos)
        continue;
      row.push_back({number, (*it)[1].str()});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ReportText(const platform::BoardDescription& board, const platform::ModuleImage& module) {
  return platform::ReportToJson(platform::Boot(board, module, platform::BootOptions{})).dump();
}

TEST(DocumentedChanges, EveryExampleOfTheChangeTableShowsInTheReport) {
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  const std::vector<std::vector<DocumentedExample>> rows = ChangeTableRows();
  ASSERT_GT(rows.size(), 40u) << "the change table of docs/scenarios.md was not found";
  const std::string defaultReport = ReportText(platform::DefaultBoard(), module);
  size_t tried = 0;
  for (const auto& row : rows) {
    platform::BoardDescription board = platform::DefaultBoard();
    std::string before = defaultReport;
    for (const DocumentedExample& example : row) {
      platform::BoardDescription changed = board;
      try {
        platform::ApplySetOption(changed, example.change);
      } catch (const platform::InputError&) {
        continue;  // a form with placeholders, not an example
      }
      SCOPED_TRACE(testing::Message() << "docs/scenarios.md:" << example.line << ": " << example.change);
      std::string after;
      try {
        after = ReportText(changed, module);
      } catch (const platform::InputError& refusal) {
        ADD_FAILURE() << "the board of the example is refused when it boots: " << refusal.what();
        continue;
      }
      EXPECT_NE(after, before) << "the example changes nothing the report shows";
      ++tried;
      board = std::move(changed);
      before = std::move(after);
    }
  }
  EXPECT_GT(tried, 20u);
}

}  // namespace
