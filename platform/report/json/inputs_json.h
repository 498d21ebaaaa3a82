// What a report was made from, as the JSON reports' "inputs".
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/diff/report_diff.h"
#include "platform/report/model/report_inputs.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteInputs(JsonWriter& out, const ReportInputs& inputs);

nlohmann::ordered_json InputsToJson(const ReportInputs& inputs);
// {"before": ..., "after": ...}, each as a boot report's inputs.
nlohmann::ordered_json DiffInputsToJson(const ValueDifference<ReportInputs>& inputs);

}  // namespace platform
