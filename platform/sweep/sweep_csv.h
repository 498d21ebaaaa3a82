// A sweep as a table for spreadsheets: a header line, then one row per changed thing of each boot
// (offset, value, thing, before, after). A boot that changed nothing still has a row, with the
// thing empty, so that dead bytes are in the table too; a boot that failed has the thing
// "boot failed" and its message as the after value. A sweep of pairs adds the columns offset2,
// value2 and together, empty on the single boots' rows, and a row per thing on which a pair that
// interacts differs from its single boots: after is what the two single boots give, together what
// the pair's boot gives.
#pragma once

#include <string>

#include "platform/sweep/sweep_outcome.h"

namespace platform {

std::string SweepToCsv(const SweepOutcome& outcome);

}  // namespace platform
