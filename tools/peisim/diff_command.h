#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim diff [--base FILE] [--scenario FILE] [--set CHANGE]... [--format text|json] [--output FILE]
//
// Boots the base board (the default board, changed by the --base scenario when one is given), then
// the same base board with the --scenario file and each --set applied on top, and prints what the
// second boot did differently. Finding differences is the command's answer, not a failure: the
// exit status is 0 whether or not the boots differ, and 2 for bad input.
void AddDiffCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
