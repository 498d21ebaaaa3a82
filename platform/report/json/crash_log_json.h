// The crash-log part of the JSON report.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/crash_log_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteCrashLog(JsonWriter& out, const CrashLogReport& crashLog);
void WriteCrashLogCopy(JsonWriter& out, const CrashLogEntryReport& copy);

nlohmann::ordered_json CrashLogToJson(const CrashLogReport& crashLog);

// One entry of "regions": {"address", "size", "firstBytes"}.
nlohmann::ordered_json CrashLogCopyToJson(const CrashLogEntryReport& copy);

}  // namespace platform
