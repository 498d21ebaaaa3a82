// Every example that the `--set` table of docs/scenarios.md gives boots and shows in the report. The
// table is read from the docs file at test time, so a new row cannot be left untried: each row's
// description must give at least one example. A backticked change in the description counts as an
// example when it applies to the board (a form with placeholders, `pcd:TOKEN=V`, does not); one the
// text calls the default ("(the default board)", "Default `...`") is the board already and is passed
// over. Each example applies to the default board, or, when the text joins it to the one before with
// ", then ", to that one's board: the ones before are the context it needs (a capability list after
// the function it belongs to). Each example must change the boot's JSON report against its base: the JSON text is compared rather than the report
// comparison, which leaves some sections out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <iostream>

#include "platform/board/input_error.h"
#include "platform/report/json/report_json.h"
#include "tests/integration/boot_test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceTree = fs::path(__FILE__).parent_path().parent_path().parent_path();

struct DocumentedExample {
  std::string change;
  bool chained;  // applies to the board of the example before it
  bool context;  // followed by ", then ": the board the next example needs, not an example itself
};

struct DocumentedRow {
  size_t line;
  std::string forms;  // the first cell
  std::vector<DocumentedExample> examples;
};

// The backticked texts of a row's description, less those the text calls the default.
std::vector<DocumentedExample> DescriptionExamples(const std::string& cell) {
  static const std::regex code("`([^`]+)`");
  std::vector<DocumentedExample> examples;
  size_t previousEnd = std::string::npos;
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), code); it != std::sregex_iterator(); ++it) {
    const size_t at = static_cast<size_t>(it->position(0));
    const size_t end = at + static_cast<size_t>(it->length(0));
    const std::string after = cell.substr(end, 24);
    const std::string before = cell.substr(at >= 8 ? at - 8 : 0, at >= 8 ? 8 : at);
    const bool chained = previousEnd != std::string::npos && cell.substr(previousEnd, at - previousEnd) == ", then ";
    previousEnd = end;
    if (after.find("default") != std::string::npos || before.find("efault") != std::string::npos) continue;
    if (chained && !examples.empty()) examples.back().context = true;
    examples.push_back({(*it)[1].str(), chained, false});
  }
  return examples;
}

// The rows of the table under "## `--set` changes".
std::vector<DocumentedRow> ChangeTableRows() {
  std::ifstream docs(SourceTree / "docs" / "scenarios.md");
  std::string line;
  bool inSection = false;
  size_t number = 0;
  std::vector<DocumentedRow> rows;
  while (std::getline(docs, line)) {
    ++number;
    if (line.starts_with("## ")) inSection = line.find("`--set` changes") != std::string::npos;
    if (!inSection || !line.starts_with("| `")) continue;
    const size_t split = line.find(" | ");
    if (split == std::string::npos) continue;
    rows.push_back({number, line.substr(2, split - 2), DescriptionExamples(line.substr(split + 3))});
  }
  return rows;
}

std::string ReportText(const platform::BoardDescription& board, const platform::ModuleImage& module) {
  return platform::ReportToJson(platform::Boot(board, module, platform::BootOptions{})).dump();
}

TEST(DocumentedChanges, EveryExampleOfTheChangeTableShowsInTheReport) {
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  const std::vector<DocumentedRow> rows = ChangeTableRows();
  ASSERT_GT(rows.size(), 40u) << "the change table of docs/scenarios.md was not found";
  const std::string defaultReport = ReportText(platform::DefaultBoard(), module);
  size_t tried = 0;
  for (const DocumentedRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "docs/scenarios.md:" << row.line << ": " << row.forms);
    platform::BoardDescription previous = platform::DefaultBoard();
    std::string previousReport = defaultReport;
    size_t examples = 0;
    for (const DocumentedExample& example : row.examples) {
      platform::BoardDescription board = example.chained ? previous : platform::DefaultBoard();
      const std::string& before = example.chained ? previousReport : defaultReport;
      try {
        platform::ApplySetOption(board, example.change);
      } catch (const platform::InputError&) {
        continue;  // a form with placeholders, not an example
      }
      SCOPED_TRACE(example.change);
      std::string after;
      try {
        after = ReportText(board, module);
      } catch (const platform::InputError& refusal) {
        ADD_FAILURE() << "the board of the example is refused when it boots: " << refusal.what();
        continue;
      }
      if (!example.context) EXPECT_TRUE(after != before) << "the example changes nothing the report shows";
      ++examples;
      previous = std::move(board);
      previousReport = std::move(after);
    }
    // A form of a host file or directory has no example that holds on every host.
    if (row.forms.find("=DIR") == std::string::npos)
      EXPECT_GT(examples, 0u) << "the row gives no example that applies to the board";
    tried += examples;
  }
  std::cout << tried << " documented changes tried\n";
}

}  // namespace
