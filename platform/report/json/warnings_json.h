// The warnings of a boot in JSON: [{"kind", "what", "capacity", "cut"}].
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/report/model/report_warnings.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteWarnings(JsonWriter& out, const std::vector<ReportWarning>& warnings);

nlohmann::ordered_json WarningsToJson(const std::vector<ReportWarning>& warnings);

}  // namespace platform
