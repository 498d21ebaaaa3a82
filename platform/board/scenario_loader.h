// Scenario files: TOML descriptions of how a boot differs from the default board. Every entry is
// one change in the --set notation, applied in file order; docs/scenarios.md gives the format.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// Called after each change of a scenario with the board so far and the change as a message names
// it (`FILE:LINE: "CHANGE"`), for a caller that checks what no single change can refuse by itself.
using ScenarioChangeObserver = std::function<void(const BoardDescription& board, const std::string& change)>;

// Applies the scenario in the file; an empty file is an empty scenario. Throws InputError naming the
// file and line of the first problem (a file that cannot be read, or is not a regular file, with
// its cause; TOML syntax, unknown key, refused change); the board is unchanged then.
void ApplyScenarioFile(BoardDescription& board, const std::string& path);
// The same, calling the observer after each change.
void ApplyScenarioFileObserved(BoardDescription& board, const std::string& path, const ScenarioChangeObserver& observer);

// The same for scenario text; `sourceName` stands for the file in messages. Relative file names in
// the text (logo, graphics-data) count from fileDirectory, or from the working directory when it
// is empty.
void ApplyScenarioText(BoardDescription& board, std::string_view text, const std::string& sourceName,
                       const std::string& fileDirectory = "", const ScenarioChangeObserver& observer = {});

}  // namespace platform
