// The security summary for machines: the report's key "security", an array of
// {"key", "title", "verdict" ("holds" or "open"), "reason", "deciding": [{"name", "value"}, ...]}
// in the summary's order of keys.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/security_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteSecurityItem(JsonWriter& out, const SecurityItemReport& item);
void WriteSecurity(JsonWriter& out, const SecurityReport& report);

nlohmann::ordered_json SecurityItemToJson(const SecurityItemReport& item);
nlohmann::ordered_json SecurityToJson(const SecurityReport& report);

}  // namespace platform
