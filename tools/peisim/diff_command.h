#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim diff [--base FILE | --base-report FILE] [--scenario FILE] [--set CHANGE]... [--report FILE]
//             [--format text|json|html] [--output FILE] [--exit-code]
//
// Boots the base board (the default board, changed by the --base scenario when one is given), then
// the same base board with the --scenario file and each --set applied on top, and prints what the
// second boot did differently. Either side may be a saved JSON report instead: --base-report
// stands for the base boot, --report for the changed one (and takes the place of --scenario,
// --set and --variables), so a reference report kept per scenario can be held against a new
// build's boot or its saved report. Finding differences is the command's answer, not a failure: the
// exit status is 0 whether or not the boots differ, and 2 for bad input.
void AddDiffCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
