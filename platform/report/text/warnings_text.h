// The warnings of a boot in words: the text report's lead section and the lines a check prints.
#pragma once

#include <string>
#include <vector>

#include "platform/report/model/report_warnings.h"

namespace platform {

// "access-log-full: the hardware access log (--trace) held 200000 entries; 1234567 more were not kept".
std::string WarningText(const ReportWarning& warning);
std::vector<std::string> WarningTexts(const std::vector<ReportWarning>& warnings);
// The lead section; nothing when no warning.
std::string WarningsToText(const std::vector<ReportWarning>& warnings);

}  // namespace platform
