// The comparison of two boots as one self-contained HTML page: every difference of a ReportDiff
// with the base boot and the other boot side by side.
#pragma once

#include <string>

#include "platform/report/diff/report_diff.h"

namespace platform {

std::string ReportDiffToHtml(const ReportDiff& diff);

}  // namespace platform
