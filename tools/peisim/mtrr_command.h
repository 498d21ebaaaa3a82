#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim mtrr [--width W] [--vcnt N] [--default TYPE] [--format text|json] REQUEST...
//   applies each BASE+LENGTH:TYPE request in order with SetRangeCacheType to a fresh MTRR image
//   on a simulated processor, and prints each status, the fixed MTRRs, the variable pairs and the
//   memory map they give.
// peisim mtrr --calc [--width W] [--default TYPE] [--scratch N] [--capacity N] [--format ...] RANGE...
//   runs the least-MTRR calculation on a range list that covers [0, 2^W) without gaps.
void AddMtrrCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
