// The MSR writes of the text report, in the order they were made. A run of writes to consecutive
// MSRs with one value (the variable MTRR pairs an MTRR image clears, the fixed ranges it fills
// alike) is one line with its count.
#pragma once

#include <string>
#include <vector>

#include "platform/report/model/boot_report.h"

namespace platform {

std::string MsrWritesToText(const std::vector<MsrWriteReport>& writes);

}  // namespace platform
