// Variable directories in the efivarfs layout: what a dump of a real machine looks like, read into
// the board, and the board's variables written back the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/board/board_test_support.h"
#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "platform/board/variable_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::BoardDescription;
using platform::BoardVariable;

// Checks the round trip between a board's variables and a directory that holds one file per
// variable, named NAME-GUID and filled with a 4-byte attribute word followed by the data. The
// fixture gives each test a fresh directory, the test fills it with good or bad files, and the
// loader reads it into a board that starts as the default one. Good files replace or add
// variables; a bad file or directory must raise an InputError. The same loading is then reached
// through a scenario file and through a set option.
constexpr const char* SetupGuidText = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9";

class VariableDirectory : public ::testing::Test {
 protected:
  VariableDirectory() {
    // The process id and the test name together keep test processes that run side by side out of
    // each other's directories.
    dir = fs::temp_directory_path() /
          ("variables-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before its destructor may have left files under the same name, and the
    // loader would read those as variables too.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~VariableDirectory() override { fs::remove_all(dir); }

  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // loader runs. A name may contain a subdirectory, as in "dump/Setup-...", but that directory
  // must already exist because the stream does not create it.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // Copies the attributes in host byte order, so on a little-endian host File(7, "\x01\x02") gives
  // 07 00 00 00 01 02. A literal passed as data ends at its first zero byte; data with zeros needs
  // a string built with an explicit length.
  static std::string File(uint32_t attributes, const std::string& data) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &attributes, 4);
    return bytes + data;
  }

  fs::path dir;
};

TEST_F(VariableDirectory, ExportedVariablesReadBackAsTheSameBoard) {
  BoardDescription board = platform::DefaultBoard();
  board.variables.front().attributes = 0x27;  // attributes travel with the data
  for (const BoardVariable& variable : board.variables)
    Write(platform::VariableFileName(variable), platform::VariableFileBytes(variable));

  BoardDescription loaded = platform::DefaultBoard();
  // Spoils the data but keeps names and sizes, so the bytes compared below can match only if they
  // came from the files.
  for (BoardVariable& variable : loaded.variables) std::fill(variable.bytes.begin(), variable.bytes.end(), 0xEE);
  platform::ApplyVariableDirectory(loaded, dir.string());
  ASSERT_EQ(loaded.variables.size(), board.variables.size());
  // Comparing index by index also pins the order: a file that matches a variable replaces it in
  // place instead of moving it to the end.
  for (size_t i = 0; i < board.variables.size(); ++i) {
    EXPECT_EQ(loaded.variables[i].name, board.variables[i].name);
    EXPECT_EQ(loaded.variables[i].bytes, board.variables[i].bytes) << board.variables[i].name;
    EXPECT_EQ(loaded.variables[i].attributes, board.variables[i].attributes) << board.variables[i].name;
  }
}

TEST_F(VariableDirectory, FilesReplaceTheirVariableAndAddTheRestInNameOrder) {
  Write(std::string("Setup-") + SetupGuidText, File(7, "\x01\x02"));
  Write("Zeta-11111111-2222-3333-4444-555555555555", File(3, "z"));
  Write("Alpha-11111111-2222-3333-4444-555555555555", File(1, "a"));
  // The same variable whatever the case of its GUID: Linux writes lower case, tools may not.
  Write(std::string("Other-") + "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9", File(7, "o"));

  BoardDescription board = platform::DefaultBoard();
  const size_t before = board.variables.size();
  platform::ApplyVariableDirectory(board, dir.string());
  const BoardVariable* setup = board.FindVariable("Setup");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->bytes, (std::vector<uint8_t>{1, 2})) << "the file's data, not the board's 3600 bytes";
  // Four files but three new variables, since Setup was replaced. Other shares Setup's GUID and is
  // still added, so the name counts as well as the GUID. The files were written Zeta first, yet
  // the additions land as Alpha, Other, Zeta.
  ASSERT_EQ(board.variables.size(), before + 3);
  EXPECT_EQ(board.variables[before].name, "Alpha");
  EXPECT_EQ(board.variables[before].attributes, 1u);
  EXPECT_EQ(board.variables[before + 1].name, "Other");
  EXPECT_EQ(board.variables[before + 2].name, "Zeta");
}

TEST_F(VariableDirectory, BadFilesAreRefusedByNameAndChangeNothing) {
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    const char* message;
  };
  const std::string guid = SetupGuidText;
  // Each row breaks one rule. The misplaced-dash GUID still has 36 characters (12+1+4+1+4+1+12+1),
  // so the dash in front of it stays where it belongs and only the GUID is wrong. Attributes
  // without data are refused, so 5 bytes is the least a file can hold. The large file has the
  // maximum as data plus 4 attribute bytes, 4 over the limit.
  const std::vector<Case> cases = {
      {"no GUID", "Setup", File(7, "x"), "not NAME-GUID"},
      {"no dash", "Setupx" + guid, File(7, "x"), "not NAME-GUID"},
      {"empty name", "-" + guid, File(7, "x"), "name is empty"},
      {"control character", "Set\x01up-" + guid, File(7, "x"), "outside printable ASCII"},
      {"bad GUID", "Setup-ec87d643-eba4-4bb5-a1e5-3f3e36b20dzz", File(7, "x"), "is not a GUID"},
      {"dashes misplaced", "Setup-ec87d643eba4-4bb5-a1e5-3f3e36b20da9-", File(7, "x"), "is not a GUID"},
      {"attributes only", "Setup-" + guid, File(7, ""), "4 bytes: a variable file holds"},
      {"short", "Setup-" + guid, std::string("\x07\x00", 2), "2 bytes"},
      {"empty", "Setup-" + guid, "", "0 bytes"},
      {"too large", "Setup-" + guid, File(7, std::string(platform::MaxVariableFileBytes, 'x')), "more than the 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from an empty directory; otherwise the bad file of an earlier case could be
    // the one that is refused.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Write("Alpha-11111111-2222-3333-4444-555555555555", File(1, "a"));  // a good file first
    Write(c.name, c.bytes);
    platform::board_test::ExpectRefused(platform::ApplyVariableDirectory, dir.string(), c.message, "variable file '");
  }
}

TEST_F(VariableDirectory, DirectoriesThatCannotBeReadAndStrayEntriesAreRefused) {
  // This one board goes through the direct calls that throw and is compared with the default at
  // the end, so a refused load that left a partial change would show up there.
  BoardDescription board = platform::DefaultBoard();
  EXPECT_THROW(platform::ApplyVariableDirectory(board, (dir / "missing").string()), platform::InputError);
  Write("plain", "x");
  EXPECT_THROW(platform::ApplyVariableDirectory(board, (dir / "plain").string()), platform::InputError);
  // Left in place, this file would itself be refused as not NAME-GUID and could hide the error
  // expected next.
  fs::remove(dir / "plain");
  fs::create_directories(dir / (std::string("Setup-") + SetupGuidText));
  platform::board_test::ExpectRefused(platform::ApplyVariableDirectory, dir.string(), "not a regular file");
  fs::remove_all(dir / (std::string("Setup-") + SetupGuidText));
  Write(std::string("Setup-") + SetupGuidText, File(7, "a"));
  // Differs from the file above only in the case of its GUID. A case-sensitive file system keeps
  // both, and they then name the same variable.
  Write("Setup-EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9", File(7, "b"));
  EXPECT_THROW(platform::ApplyVariableDirectory(board, dir.string()), platform::InputError) << "one variable twice";
  platform::board_test::ExpectSameBoard(board, platform::DefaultBoard());
}

TEST_F(VariableDirectory, ScenarioNamesADirectoryRelativeToItself) {
  fs::create_directories(dir / "dump");
  Write(std::string("dump/Setup-") + SetupGuidText, File(7, "\x05"));
  std::ofstream(dir / "machine.toml") << "variables-dir = \"dump\"\n";
  BoardDescription board = platform::DefaultBoard();
  platform::ApplyScenarioFile(board, (dir / "machine.toml").string());
  EXPECT_EQ(board.FindVariable("Setup")->bytes, (std::vector<uint8_t>{5}));

  // A number where a path string is expected is an input error, not something to convert.
  std::ofstream(dir / "wrong.toml") << "variables-dir = 5\n";
  EXPECT_THROW(platform::ApplyScenarioFile(board, (dir / "wrong.toml").string()), platform::InputError);
  platform::board_test::ExpectRefused(platform::ApplySetOption, "variables-dir=" + (dir / "nothing").string(),
                                      "--set \"variables-dir=", {}, board);
}

TEST(VariableFileName, NamesNoFileCanCarryAreRefused) {
  // A slash would split the file name into a directory and a file. The attributes are not given
  // here, so the value 7 seen in the last check is the default.
  BoardVariable variable{"Bad/Name", {}, {1}};
  EXPECT_THROW((void)platform::VariableFileName(variable), platform::InputError);
  variable.name = "Fine";
  variable.vendor = MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
  EXPECT_EQ(platform::VariableFileName(variable), std::string("Fine-") + SetupGuidText);
  // The length 5 is needed because the literal contains zeros: 07 00 00 00 for the attributes,
  // then the single data byte 01.
  EXPECT_EQ(platform::VariableFileBytes(variable), std::string("\x07\x00\x00\x00\x01", 5));
}

}  // namespace
