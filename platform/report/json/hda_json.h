// The audio verb tables for machines: the report's key "hda", null without PchHdaBlock, else
// {"tableCount", "array", "tables": [{"address", "header", "pinConfigs", "verbs"}]}, with header,
// pinConfigs and verbs null for a table the capture could not read.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/hda_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteHda(JsonWriter& out, const HdaReport& report);

nlohmann::ordered_json HdaToJson(const HdaReport& report);

}  // namespace platform
