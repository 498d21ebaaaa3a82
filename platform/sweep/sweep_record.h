// One boot's result as one line of text, and back: how the workers send results to the sweep and
// how a resume file keeps them. Compact JSON: [offset, value, error or null, [[thing, before,
// after], ...]], then a newline.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sweep/sweep_booter.h"

namespace platform {

std::string SweepResultLine(const SweepResult& result);

// The result of a line without its newline; none for a line that is not one (cut short, say).
std::optional<SweepResult> ParseSweepResultLine(std::string_view line);

}  // namespace platform
