// peisim help [COMMAND...]: the --help of the command named, for those who ask in words.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace peisim {

// Registers the command (after every other, whose names it offers); it runs only as a rewrite of
// the line, through HelpRequestAsOptions.
void AddHelpCommand(CLI::App& app);

// "help CMD..." as "CMD... --help"; any other line as it is.
std::vector<std::string> HelpRequestAsOptions(const std::vector<std::string>& arguments);

}  // namespace peisim
