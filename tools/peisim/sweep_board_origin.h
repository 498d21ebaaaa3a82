// What a sweep's board was made from beyond the board's own data, for the resume file's digest
// (platform::SweepBoardDigest): the program's build, whose defaults and device models the board
// starts from, the scenario's text and the --set changes.
#pragma once

#include <string>

#include "tools/peisim/board_options.h"

namespace peisim {

std::string SweepBoardOrigin(const BoardOptions& options);

// "peisim VERSION build ID": the program, as a resume file's header names the build that booted.
std::string SweepProgramBuild();

}  // namespace peisim
