#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim completion bash: prints a bash completion script made from the command line's own
// definitions (commands, options, the values an option takes), so it cannot drift from them.
void AddCompletionCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
