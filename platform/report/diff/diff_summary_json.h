// The summary that leads the JSON comparison, right after its inputs.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/diff/report_diff.h"

namespace platform {

// {"statusesChanged": [{"callback", "before", "after"}], "securityVerdictsChanged": [{"key",
// "before", "after"}], "changes": {section key: count}}; a side that lacks the status or the item
// is null, and only sections with changes are counted.
nlohmann::ordered_json DiffSummaryToJson(const ReportDiff& diff);

}  // namespace platform
