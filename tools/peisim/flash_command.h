#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim flash --output FILE [--image FILE] [--scenario FILE] [--set CHANGE]...
void AddFlashCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
