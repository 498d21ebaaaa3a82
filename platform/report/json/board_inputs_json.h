// The board-inputs part of the JSON report ("boardInputs").
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/json/json_writer.h"
#include "platform/report/model/board_inputs_report.h"

namespace platform {

// [{"input", "value", "read"}, ...], every value text as the report words it.
void WriteBoardInputs(JsonWriter& out, const BoardInputsReport& inputs);
nlohmann::ordered_json BoardInputsToJson(const BoardInputsReport& inputs);

}  // namespace platform
