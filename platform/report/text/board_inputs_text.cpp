#include "platform/report/text/board_inputs_text.h"

#include "platform/report/text/report_format.h"

namespace platform {

std::string BoardInputsToText(const BoardInputsReport& inputs) {
  std::string out;
  Section(out, "Board inputs (what the module read of them)");
  for (const BoardInputReport& input : inputs) {
    Line(out, "  {}: {}", input.input, input.value);
    Line(out, "    {}", input.read);
  }
  return out;
}

}  // namespace platform
