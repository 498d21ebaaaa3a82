// The summary that leads the text comparison, right after the inputs of both boots.
#pragma once

#include <string>

#include "platform/report/diff/report_diff.h"

namespace platform {

// The "Summary" section: statuses and security verdicts that changed, changes per section.
void DiffSummaryText(const ReportDiff& diff, std::string& out);

}  // namespace platform
