#include "tools/peisim/sweep_board_origin.h"

#include "platform/board/input_file.h"
#include "tools/peisim/program_build.h"

namespace peisim {

// The ID is empty for a program linked without one; the version then stands for the build.
std::string SweepProgramBuild() { return "peisim " + ProgramVersion() + " build " + ProgramBuildId(); }

std::string SweepBoardOrigin(const BoardOptions& options) {
  std::string origin = SweepProgramBuild() + "\n";
  // Read again: a scenario is small, and its text is what made the device settings.
  if (!options.scenario.empty())
    origin += "scenario\n" + platform::ReadInputFile(options.scenario, "--scenario", size_t{16} << 20, "16 MiB") + "\n";
  for (const std::string& change : options.sets) origin += "set " + change + "\n";
  return origin;
}

}  // namespace peisim
