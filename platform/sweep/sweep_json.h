// A sweep for machines: the plan, every boot with its changes, and the summary.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/sweep/sweep_outcome.h"

namespace platform {

nlohmann::ordered_json SweepToJson(const SweepOutcome& outcome);

}  // namespace platform
