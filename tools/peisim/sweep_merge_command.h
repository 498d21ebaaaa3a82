#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim sweep merge FILE... [--format text|json|csv] [--output FILE]
//
// Joins the resume files of a sweep's shards (peisim sweep --shard K/N) into the report that the
// whole sweep run at once prints, byte for byte; boots nothing. Returns the subcommand, so that
// sweep knows when it was given.
const CLI::App* AddSweepMergeCommand(CLI::App& sweep, CommandContext& context);

}  // namespace peisim
