// What a report page was made from, as its first section (id inputs).
#pragma once

#include "platform/report/diff/report_diff.h"
#include "platform/report/html/html_page.h"
#include "platform/report/model/report_inputs.h"

namespace platform {

HtmlSection InputsHtml(const ReportInputs& inputs);
// Both sides in two columns, the base boot's on the left as in every section of the comparison.
HtmlSection DiffInputsHtml(const ValueDifference<ReportInputs>& inputs);

}  // namespace platform
