#include "tools/peisim/sweep_board_origin.h"

#include "platform/board/input_file.h"
#include "tools/peisim/program_build.h"

namespace peisim {
namespace {

// Empty for a program linked without a build ID; the version then stands for the build.
std::string ProgramBuild() { return "peisim " + ProgramVersion() + " build " + ProgramBuildId(); }

}  // namespace

std::string SweepBoardOrigin(const BoardOptions& options) {
  std::string origin = ProgramBuild() + "\n";
  // Read again: a scenario is small, and its text is what made the device settings.
  if (!options.scenario.empty())
    origin += "scenario\n" + platform::ReadInputFile(options.scenario, "--scenario", size_t{16} << 20, "16 MiB") + "\n";
  for (const std::string& change : options.sets) origin += "set " + change + "\n";
  return origin;
}

}  // namespace peisim
