// Every example that the `--set` table and the scenario-key table of docs/scenarios.md give boots and
// shows in the report. The tables are read from the docs file at test time, so a new row cannot be
// left untried: each row must give at least one example (in the change table's description, in the
// scenario-key table's last column). A backticked text counts as an example when it applies to the
// board (a form with placeholders, `pcd:TOKEN=V`, does not); one the text calls the default ("(the
// default board)", "Default `...`") is the board already and is passed over. A change-table example
// is a --set change, a scenario-key example a line of a scenario file. Each applies to the default
// board, or, when the text joins it to the one before with ", then ", after that one: the ones
// before are the context it needs (a capability list after the function it belongs to). Each example
// must change the boot's JSON report against its base: the JSON text is compared rather than the
// report comparison, which leaves some sections out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/boot/boot_preparation.h"
#include "platform/report/json/report_json.h"
#include "tests/integration/boot_test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceTree = fs::path(__FILE__).parent_path().parent_path().parent_path();

struct DocumentedExample {
  std::string change;
  bool chained;  // applies after the example before it
  bool context;  // followed by ", then ": what the next example needs, not an example itself
};

struct DocumentedRow {
  size_t line;
  std::string forms;  // the first cell
  std::vector<DocumentedExample> examples;
};

// The backticked texts of a cell, less those the text calls the default.
std::vector<DocumentedExample> CellExamples(const std::string& cell) {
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

// The rows of the table in the section whose heading holds `heading`, with the backticked texts of
// cell `exampleCell` (0 the first) as their examples.
std::vector<DocumentedRow> TableRows(std::string_view heading, size_t exampleCell) {
  std::ifstream docs(SourceTree / "docs" / "scenarios.md");
  std::string line;
  bool inSection = false;
  size_t number = 0;
  std::vector<DocumentedRow> rows;
  while (std::getline(docs, line)) {
    ++number;
    if (line.starts_with("## ")) inSection = line.find(heading) != std::string::npos;
    if (!inSection || !line.starts_with("| `") || !line.ends_with(" |")) continue;
    std::vector<std::string> cells;
    const std::string inner = line.substr(2, line.size() - 4);
    for (size_t start = 0;;) {
      const size_t end = inner.find(" | ", start);
      cells.push_back(inner.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 3;
    }
    if (cells.size() > exampleCell) rows.push_back({number, cells[0], CellExamples(cells[exampleCell])});
  }
  return rows;
}

// Boards whose flash is the default board's share its volumes, built once.
std::string ReportText(const platform::BoardDescription& board, const platform::ModuleImage& module) {
  static const platform::BootPreparation defaultFlash(platform::DefaultBoard());
  platform::BootOptions options;
  if (defaultFlash.Fits(board)) options.preparation = &defaultFlash;
  return platform::ReportToJson(platform::Boot(board, module, options)).dump();
}

// How the table's examples change a board: `example` after the examples of its context, in order.
using ApplyExample = void (*)(platform::BoardDescription& board, const std::vector<std::string>& context,
                              const std::string& example);

// Boots each row's examples and checks that each applies and changes the report; the number tried.
size_t TryExamples(const std::vector<DocumentedRow>& rows, ApplyExample apply) {
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  const std::string defaultReport = ReportText(platform::DefaultBoard(), module);
  size_t tried = 0;
  for (const DocumentedRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "docs/scenarios.md:" << row.line << ": " << row.forms);
    std::vector<std::string> previous;
    std::string previousReport = defaultReport;
    size_t examples = 0;
    for (const DocumentedExample& example : row.examples) {
      std::vector<std::string> context = example.chained ? previous : std::vector<std::string>{};
      const std::string& before = example.chained ? previousReport : defaultReport;
      platform::BoardDescription board = platform::DefaultBoard();
      try {
        apply(board, context, example.change);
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
      context.push_back(example.change);
      previous = std::move(context);
      previousReport = std::move(after);
    }
    // A form of a directory of the host has no example that holds on every host.
    if (row.forms.find("variables-dir") == std::string::npos)
      EXPECT_GT(examples, 0u) << "the row gives no example that applies to the board";
    tried += examples;
  }
  return tried;
}

TEST(DocumentedChanges, EveryExampleOfTheChangeTableShowsInTheReport) {
  const std::vector<DocumentedRow> rows = TableRows("`--set` changes", 1);
  ASSERT_GT(rows.size(), 40u) << "the change table of docs/scenarios.md was not found";
  const size_t tried = TryExamples(rows, [](platform::BoardDescription& board, const std::vector<std::string>& context,
                                            const std::string& change) {
    for (const std::string& before : context) platform::ApplySetOption(board, before);
    platform::ApplySetOption(board, change);
  });
  std::cout << tried << " documented --set changes tried\n";
}

TEST(DocumentedChanges, EveryExampleOfTheScenarioKeyTableShowsInTheReport) {
  const std::vector<DocumentedRow> rows = TableRows("Scenario files", 3);
  ASSERT_GT(rows.size(), 30u) << "the scenario-key table of docs/scenarios.md was not found";
  const size_t tried = TryExamples(rows, [](platform::BoardDescription& board, const std::vector<std::string>& context,
                                            const std::string& line) {
    std::string text;
    for (const std::string& before : context) text += before + "\n";
    platform::ApplyScenarioText(board, text + line + "\n", "example.toml");
  });
  std::cout << tried << " documented scenario lines tried\n";
}

}  // namespace
