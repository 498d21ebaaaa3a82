#include "platform/report/html/report_html_sections.h"
#include "platform/report/text/board_inputs_text.h"

namespace platform {

// The same lines as the text report's, as the page's other one-fact-a-line sections are.
HtmlSection BoardInputsHtml(const BoardInputsReport& inputs) {
  return {"board-inputs", "Board inputs (what the module read of them)", TextLines(BoardInputsToText(inputs))};
}

}  // namespace platform
