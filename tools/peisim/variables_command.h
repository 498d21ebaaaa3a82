#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim variables export DIR [--scenario FILE] [--variables DIR] [--set CHANGE]...
void AddVariablesCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
