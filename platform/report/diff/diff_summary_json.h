// The lead of the JSON comparison.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/diff/report_diff.h"

namespace platform {

// {"base": [...], "other": [...]}: each boot's inputs in the order they were applied.
nlohmann::ordered_json DiffInputsToJson(const ComparedInputs& inputs);
// {"statusesChanged": [{"callback", "before", "after"}], "securityVerdictsChanged": [{"key",
// "before", "after"}], "changes": {section key: count}}; a side that lacks the status or the item
// is null, and only sections with changes are counted.
nlohmann::ordered_json DiffSummaryToJson(const ReportDiff& diff);

}  // namespace platform
