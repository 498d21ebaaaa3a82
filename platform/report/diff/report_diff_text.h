// The difference of two boots for people: one section per kind of difference that is there, each
// entry marked "-" (base boot only), "+" (other boot only) or "~" (in both, changed). Two boots
// without a difference print one line that says so.
#pragma once

#include <string>

#include "platform/report/diff/report_diff.h"

namespace platform {

std::string ReportDiffToText(const ReportDiff& diff);

}  // namespace platform
