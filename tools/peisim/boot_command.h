#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim boot [--scenario FILE] [--set CHANGE]... [--format text|json] [--trace] [--output FILE]
void AddBootCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
