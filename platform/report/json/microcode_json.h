// The microcode part of the JSON report.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/microcode_report.h"

namespace platform {

nlohmann::ordered_json MicrocodeToJson(const MicrocodeReport& microcode);

}  // namespace platform
