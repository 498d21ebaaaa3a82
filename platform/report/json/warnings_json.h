// The warnings of a boot in JSON: [{"kind", "what", "capacity", "cut"}].
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/report/model/report_warnings.h"

namespace platform {

nlohmann::ordered_json WarningsToJson(const std::vector<ReportWarning>& warnings);

}  // namespace platform
