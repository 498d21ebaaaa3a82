// What every command shares: the program's name in its usage lines and its version.
#include <gtest/gtest.h>

#include "peisim_run.h"

namespace {

// Subcommand help must carry the full path of commands, as in "peisim variables export", and
// asking for help counts as success.
TEST(CommandLine, UsageLinesNameTheProgramAndTheCommand) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--help"}, "Usage: peisim [OPTIONS] SUBCOMMAND"},
      {{"boot", "--help"}, "Usage: peisim boot [OPTIONS]"},
      {{"diff", "--help"}, "Usage: peisim diff [OPTIONS]"},
      {{"variables", "export", "--help"}, "Usage: peisim variables export [OPTIONS] DIR"},
  };
  for (const auto& [arguments, usage] : cases) {
    const PeisimRun run = Peisim(arguments);
    EXPECT_EQ(run.status, 0) << usage;
    EXPECT_NE(run.out.find(usage), std::string::npos) << run.out;
  }
}

TEST(CommandLine, VersionNamesTheProgram) {
  const PeisimRun run = Peisim({"--version"});
  EXPECT_EQ(run.status, 0);
  // rfind at position 0 tests the prefix. The version itself is left open, so a new release does
  // not break this.
  EXPECT_EQ(run.out.rfind("peisim ", 0), 0u) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
}

}  // namespace
