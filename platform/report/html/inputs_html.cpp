/*
 * Tells the reader what went into a report: the simulator build, the images, the board and the
 * command-line settings. InputRows turns one set of inputs into a fixed list of label and value,
 * with a wording for each input that was not given. The single report prints that list as it is;
 * the comparison builds it for both sides and sets the values next to each other by index.
 */
#include "platform/report/html/inputs_html.h"

#include <fmt/format.h>

#include <array>

namespace platform {
namespace {

constexpr const char* InputsTitle = "What made this report";

struct InputRow {
  const char* what;
  // Owned by the row, because most values are formatted on the spot and nothing else keeps them.
  std::string value;
};

// The rows and their order must not depend on the inputs, since the comparison pairs row i of one
// side with row i of the other. An absent input therefore gets a placeholder and keeps its row.
std::array<InputRow, 6> InputRows(const ReportInputs& inputs) {
  std::string traps;
  if (inputs.image)
    for (const ImageTrapSite& site : inputs.image->trapSites)
      traps += fmt::format("; trap at image offset 0x{:X}{}: {} replaced by {}", site.imageOffset,
                           site.function.empty() ? "" : " (" + site.function + ")", site.instruction, site.trap);
  std::string board;
  // The scenarios keep their order, joined as "scenario a (sha256 ...), then scenario b (sha256
  // ...)".
  for (const ScenarioInput& scenario : inputs.scenarios)
    board += fmt::format("{}scenario {} (sha256 {})", board.empty() ? "" : ", then ", scenario.path, scenario.sha256);
  std::string sets;
  for (const std::string& change : inputs.sets) sets += (sets.empty() ? "" : "  ") + change;
  return {{{"peisim", fmt::format("{}, build {}", inputs.version, inputs.build.empty() ? "(no build ID)" : inputs.build)},
           {"module image", fmt::format("sha256 {}{}", inputs.moduleImageSha256,
                                        inputs.moduleImageIsStandIn ? " (a stand-in: this build carries no linked module image)" : "")},
           {"ran image", inputs.image ? fmt::format("{} (sha256 {}), loaded at 0x{:08X}; its stack use is its own{}", inputs.image->path,
                                                   inputs.image->sha256, inputs.image->loadAddress, traps)
                                      : std::string("(none: the module compiled into peisim)")},
           {"board", board.empty() ? std::string("default") : board},
           {"--variables", inputs.variables.value_or("(none)")},
           {"--set", sets.empty() ? std::string("(none)") : sets}}};
}

}  // namespace

HtmlSection InputsHtml(const ReportInputs& inputs) {
  HtmlBuilder html;
  html.Open("table");
  for (const InputRow& row : InputRows(inputs)) TableRow(html, {row.what, row.value});
  html.Close("table");
  return {"inputs", InputsTitle, html.Take()};
}

HtmlSection DiffInputsHtml(const ValueDifference<ReportInputs>& inputs) {
  const auto before = InputRows(inputs.before);
  const auto after = InputRows(inputs.after);
  HtmlBuilder html;
  html.Open("table");
  TableHeading(html, {"", "base boot (before)", "other boot (after)"});
  // The label is taken from the left side alone; both lists carry the same ones.
  for (size_t i = 0; i < before.size(); ++i) TableRow(html, {before[i].what, before[i].value, after[i].value});
  html.Close("table");
  return {"inputs", InputsTitle, html.Take()};
}

}  // namespace platform
