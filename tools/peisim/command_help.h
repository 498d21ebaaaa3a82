// The end of a command's --help: one example and what each exit status means, so that a script
// writer finds both where the options are described.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

namespace peisim {

using ExitStatusMeanings = std::vector<std::pair<int, std::string>>;

void SetCommandHelp(CLI::App& command, const std::string& example, const ExitStatusMeanings& statuses);

// What status 2 means for every command: the words are the same everywhere.
inline constexpr const char* BadInputMeaning = "bad input (an option, scenario, --set or file), or a failed write";

}  // namespace peisim
