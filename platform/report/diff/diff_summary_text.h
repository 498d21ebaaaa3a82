// The lead of the text comparison: the inputs of both boots, then the summary.
#pragma once

#include <string>

#include "platform/report/diff/report_diff.h"

namespace platform {

// "base boot:  the default board" and "other boot: ..." lines; nothing for inputs not given.
void DiffInputsText(const ComparedInputs& inputs, std::string& out);
// The "Summary" section: statuses and security verdicts that changed, changes per section.
void DiffSummaryText(const ReportDiff& diff, std::string& out);

}  // namespace platform
