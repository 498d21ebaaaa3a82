// The bash completion script, run by bash itself against the words a person has typed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peisim_run.h"

namespace {

namespace fs = std::filesystem;

// What the script offers after the words (the last one being completed), one word per line.
std::string Offered(const fs::path& script, const std::vector<std::string>& words) {
  // Single quotes keep each word as it was typed, and an empty word stays an argument of its own,
  // which is how completion after a space is asked for. A word must not hold a single quote
  // itself.
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  // The script's path becomes $0, and 'peisim' with the words becomes $@, the layout bash gives a
  // completion function: {"boot", "--for"} makes three COMP_WORDS and COMP_CWORD 2, the index of
  // the last.
  const std::string command = "bash -c 'source \"$0\"; COMP_WORDS=(\"${@}\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                              "_peisim; printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" +
                              script.string() + "' peisim" + array;
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  // printf prints its format once even for an empty COMPREPLY, so no offers come back as one
  // newline, not as an empty string.
  return out;
}

TEST(CompletionCommand, BashCompletesCommandsOptionsAndTheirValues) {
  const PeisimRun run = Peisim({"completion", "bash"});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path script = fs::temp_directory_path() / ("peisim-completion-" + std::to_string(::getpid()) + ".bash");
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before bash sources it.
  std::ofstream(script) << run.out;

  EXPECT_EQ(Offered(script, {"bo"}), "boot\n");
  EXPECT_EQ(Offered(script, {"boot", "--for"}), "--format\n");
  EXPECT_EQ(Offered(script, {"boot", "--format", ""}), "text\njson\nhtml\n");
  EXPECT_EQ(Offered(script, {"diff", "--format", "h"}), "html\n");
  EXPECT_EQ(Offered(script, {"mtrr", "--format", ""}), "text\njson\n") << "a table of numbers has no page";
  EXPECT_EQ(Offered(script, {"diff", "--exit"}), "--exit-code\n");
  EXPECT_EQ(Offered(script, {"variables", ""}), "export\n--help\n");
  EXPECT_EQ(Offered(script, {"variables", "export", "--var"}), "--variables\n");
  EXPECT_EQ(Offered(script, {"completion", "b"}), "bash\n");
  EXPECT_EQ(Offered(script, {"help", "sw"}), "sweep\n");
  EXPECT_EQ(Offered(script, {"boot", "--set", "miss"}), "missing:\n");
  EXPECT_EQ(Offered(script, {"sweep", "--set", "log"}), "logo=\n");
  // Options of one command are not offered for another.
  EXPECT_EQ(Offered(script, {"flash", "--lo"}), "\n");
  fs::remove(script);

  EXPECT_EQ(Peisim({"completion", "zsh"}).status, 2);
}

}  // namespace
