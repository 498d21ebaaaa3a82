// The microcode part of the JSON report.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/microcode_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteMicrocode(JsonWriter& out, const MicrocodeReport& microcode);

nlohmann::ordered_json MicrocodeToJson(const MicrocodeReport& microcode);

}  // namespace platform
