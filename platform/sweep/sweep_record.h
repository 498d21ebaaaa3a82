// One boot's result as one line of text, and back: how the workers send results to the sweep and
// how a resume file keeps them. Compact JSON, then a newline:
//   a single byte:  [offset, value, error or null, [[thing, before, after], ...]]
//   a pair:         [offset, value, offset, value, error or null, [[thing, before, alone, together], ...]]
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_interaction.h"

namespace platform {

std::string SweepResultLine(const SweepResult& result);
std::string SweepPairResultLine(const SweepPairResult& result);

// The result of a line without its newline; none for a line that is not one (cut short, say, or
// a line of the other kind).
std::optional<SweepResult> ParseSweepResultLine(std::string_view line);
std::optional<SweepPairResult> ParseSweepPairResultLine(std::string_view line);

}  // namespace platform
