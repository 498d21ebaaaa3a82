// peisim variables export and --variables: a board's variables written out, edited and booted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "peisim_run.h"

namespace {

namespace fs = std::filesystem;

fs::path TempFolder(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

TEST(VariablesCommand, AnExportedDirectoryBootsTheBoardItCameFromAndAnEditShowsInDiff) {
  const fs::path dir = TempFolder("peisim-variables");
  ASSERT_EQ(Peisim({"variables", "export", dir.string(), "--set", "Setup[0x2E]=2"}).status, 0);
  const fs::path setup = dir / "Setup-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9";
  ASSERT_TRUE(fs::exists(setup));
  EXPECT_EQ(fs::file_size(setup), 4u + 3600u);

  // The same board both ways, so the two boots cannot differ.
  const PeisimRun same = Peisim({"diff", "--set", "Setup[0x2E]=2", "--variables", dir.string()});
  ASSERT_EQ(same.status, 0) << same.err;
  const PeisimRun unchanged = Peisim({"diff", "--set", "Setup[0x2E]=2", "--set", "Setup[0x2E]=2"});
  // Apart from the lines that name each side's inputs.
  EXPECT_EQ(same.out.substr(same.out.find("\n\n")), unchanged.out.substr(unchanged.out.find("\n\n")));

  // One byte edited in the file: the crash-log request of Setup byte 0x6FA.
  {
    std::fstream file(setup, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4 + 0x6FA);
    file.put(1);
  }
  const PeisimRun edited = Peisim({"diff", "--variables", dir.string()});
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_NE(edited.out.find("CrashLogHob"), std::string::npos) << edited.out;
  fs::remove_all(dir);
}

TEST(VariablesCommand, BadDirectoriesAndFilesExitTwoNamingThem) {
  const fs::path dir = TempFolder("peisim-variables-bad");
  fs::create_directories(dir);
  std::ofstream(dir / "Setup-nonsense", std::ios::binary) << std::string(8, '\0');
  const PeisimRun run = Peisim({"boot", "--variables", dir.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--variables: variable file '" + (dir / "Setup-nonsense").string() + "'"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");

  // Export over a plain file cannot make the directory.
  std::ofstream(dir / "file") << "x";
  const PeisimRun over = Peisim({"variables", "export", (dir / "file").string()});
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("is not a directory"), std::string::npos) << over.err;
  EXPECT_EQ(Peisim({"variables"}).status, 2) << "a subcommand is needed";
  fs::remove_all(dir);
}

// --variables reads back a board that differs from these: it refuses a file without data, and a
// variable without a file keeps the default board's.
TEST(VariablesCommand, ABoardThatFilesCannotCarryIsRefusedBeforeAnyFileIsWritten) {
  const fs::path dir = TempFolder("peisim-variables-refused");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"size:Setup=0", "variable Setup of EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9 has no data"},
      {"missing:Setup", "variable Setup of EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9 is missing on this board"},
  };
  for (const auto& [change, message] : cases) {
    SCOPED_TRACE(change);
    const PeisimRun run = Peisim({"variables", "export", "--set", change, dir.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir));
  }
}

}  // namespace
