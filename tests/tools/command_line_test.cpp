// What every command shares: the program's name in its usage lines and its version.
#include <gtest/gtest.h>

#include "peisim_run.h"

namespace {

// Each usage line is looked for anywhere in standard output, so the text around it is free to
// change, but a nested command must spell its whole path: the last row wants 'variables export',
// not 'export' alone.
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

TEST(CommandLine, HelpInWordsAndHintsForMistypedWords) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string said;  // on standard output for status 0, else on standard error
  };
  const Case cases[] = {
      {{"help", "boot"}, 0, "Usage: peisim boot [OPTIONS]"},
      {{"help", "variables", "export"}, 0, "Usage: peisim variables export [OPTIONS] DIR"},
      {{"help"}, 0, "Usage: peisim [OPTIONS] SUBCOMMAND"},
      {{"bot"}, 2, "unknown command 'bot'; did you mean 'boot'? (run 'peisim --help' for the commands)"},
      {{"help", "swep"}, 2, "unknown command 'swep'; did you mean 'sweep'?"},
      {{"variables", "exprot"}, 2, "did you mean 'export'? (run 'peisim variables --help' for the commands)"},
      {{"boot", "--frmat", "json"}, 2, "did you mean '--format'? (run 'peisim boot --help' for its options)"},
      {{"sweep", "--jobs", "0"}, 2, "(run 'peisim sweep --help' for its options)"},
      {{"variables"}, 2, "(run 'peisim variables --help' for its options)"},
  };
  for (const Case& c : cases) {
    // The expectations below print a status or the output but not the arguments, so the trace
    // carries the row's last word, such as 'swep', into a failure.
    SCOPED_TRACE(c.arguments.back());
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, c.status);
    // The stream follows the expected status, not the actual one: a hint printed on standard
    // output with status 2 fails here even when its words are right.
    const std::string& said = c.status == 0 ? run.out : run.err;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
}

TEST(CommandLine, EveryCommandsHelpShowsValueNamesAnExampleAndItsExitStatuses) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> shown;
  };
  // The leading spaces, and those after each status number, are part of the strings, so these rows
  // also hold the layout of the exit status table. The row without arguments stands for the
  // program's own help.
  const Case cases[] = {
      {{"boot"}, {"--output FILE", "--logo FILE", "--scenario FILE", "--variables DIR", "--set CHANGE",
                  "Example:\n  peisim boot ", "  1   with --check: the boot failed", "  2   bad input"}},
      {{"diff"}, {"--base FILE", "Example:\n  peisim diff ", "  1   with --exit-code: the boots differ"}},
      {{"sweep"}, {"--resume FILE", "  130 stopped by SIGINT", "  143 stopped by SIGTERM"}},
      {{"mtrr"}, {"Example:\n  peisim mtrr ", "  1   a request or the calculation failed"}},
      {{"flash"}, {"--output FILE", "Example:\n  peisim flash "}},
      {{"variables", "export"}, {"DIR", "Example:\n  peisim variables export "}},
      {{"completion"}, {"Example:\n  source <(peisim completion bash)"}},
      {{}, {"help", "Exit status:"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--help");
    // With --help already appended the vector is never empty, so front() is valid for the row
    // without arguments too; its trace reads '--help'.
    SCOPED_TRACE(arguments.front());
    const PeisimRun run = Peisim(arguments);
    EXPECT_EQ(run.status, 0);
    for (const std::string& shown : c.shown) EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
  }
}

TEST(CommandLine, VersionNamesTheProgram) {
  const PeisimRun run = Peisim({"--version"});
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 can match only at the very start, so this asks that the output begin
  // with 'peisim ', not merely hold it.
  EXPECT_EQ(run.out.rfind("peisim ", 0), 0u) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
}

}  // namespace
