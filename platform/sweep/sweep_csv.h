// A sweep as a table for spreadsheets: a header line, then one row per changed thing of each boot
// (offset, value, thing, before, after). A boot that changed nothing still has a row, with the
// thing empty, so that dead bytes are in the table too; a boot that failed has the thing
// "boot failed" and its message as the after value.
#pragma once

#include <string>

#include "platform/sweep/sweep_outcome.h"

namespace platform {

std::string SweepToCsv(const SweepOutcome& outcome);

}  // namespace platform
