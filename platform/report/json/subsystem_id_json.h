// The subsystem IDs for machines: the report's key "subsystemIds", an array of {"function",
// "name", "offset", "value", "writes"} in bus, device and function order; offset and value as
// fixed-width 0x-hex strings.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/report/model/subsystem_id_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteSubsystemIds(JsonWriter& out, const std::vector<SubsystemIdReport>& report);

nlohmann::ordered_json SubsystemIdsToJson(const std::vector<SubsystemIdReport>& report);

}  // namespace platform
