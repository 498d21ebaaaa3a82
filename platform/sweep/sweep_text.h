// A sweep for people: one row per boot (offset, the byte's own value, the value booted, how many
// things changed, and each of them), then the summary.
#pragma once

#include <string>

#include "platform/sweep/sweep_outcome.h"

namespace platform {

std::string SweepToText(const SweepOutcome& outcome);

}  // namespace platform
