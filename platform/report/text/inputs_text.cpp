#include "platform/report/text/inputs_text.h"

#include "platform/board/input_error.h"
#include "platform/report/text/report_format.h"

namespace platform {
namespace {

// Paths and --set changes are the user's text: control characters show as \xHH, so a report
// stays one line per fact.
void InputLines(std::string& out, const ReportInputs& inputs) {
  Line(out, "  {:<13} {}, build {}", "peisim", inputs.version, inputs.build.empty() ? "(no build ID)" : inputs.build);
  Line(out, "  {:<13} sha256 {}{}", "module image", inputs.moduleImageSha256,
       inputs.moduleImageIsStandIn ? " (a stand-in: this build carries no linked module image)" : "");
  // The deepest stack use is the image's own code: its frames are not those of the host build.
  if (inputs.image)
    Line(out, "  {:<13} {} sha256 {}, loaded at 0x{:08X} (its code ran; its stack use is its own)", "ran image",
         VisibleText(inputs.image->path), inputs.image->sha256, inputs.image->loadAddress);
  if (inputs.image)
    for (const ImageTrapSite& site : inputs.image->trapSites)
      Line(out, "  {:<13} trap at image offset 0x{:X}{}: {} replaced by {} in the loaded copy", "",
           site.imageOffset, site.function.empty() ? "" : " (" + site.function + ")", site.instruction, site.trap);
  if (inputs.scenarios.empty()) Line(out, "  {:<13} default", "board");
  for (size_t i = 0; i < inputs.scenarios.size(); ++i)
    Line(out, "  {:<13} {} {} sha256 {}", i == 0 ? "board" : "", i == 0 ? "scenario" : "then", VisibleText(inputs.scenarios[i].path),
         inputs.scenarios[i].sha256);
  Line(out, "  {:<13} {}", "--variables", inputs.variables ? VisibleText(*inputs.variables) : std::string("(none)"));
  if (inputs.sets.empty()) Line(out, "  {:<13} (none)", "--set");
  for (size_t i = 0; i < inputs.sets.size(); ++i) Line(out, "  {:<13} {}", i == 0 ? "--set" : "", VisibleText(inputs.sets[i]));
}

}  // namespace

std::string InputsToText(const ReportInputs& inputs) {
  std::string out = "Report of one boot\n";
  InputLines(out, inputs);
  return out;
}

std::string DiffInputsToText(const ValueDifference<ReportInputs>& inputs) {
  std::string out = "Comparison of two boots\n";
  Line(out, "base boot (before)");
  InputLines(out, inputs.before);
  Line(out, "other boot (after)");
  InputLines(out, inputs.after);
  return out;
}

}  // namespace platform
