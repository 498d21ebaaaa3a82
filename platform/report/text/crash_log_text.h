// The crash-log part of the text report.
#pragma once

#include <string>

#include "platform/report/model/crash_log_report.h"

namespace platform {

std::string CrashLogToText(const CrashLogReport& crashLog);

}  // namespace platform
