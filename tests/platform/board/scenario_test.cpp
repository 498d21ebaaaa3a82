// Scenario files: every section, the equivalence with --set, file order, errors with file and
// line, and the example scenarios shipped with the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

using board_test::ExpectSameBoard;

namespace fs = std::filesystem;

// Four parents strip the file name, board, platform and tests, which leaves the root of the tree.
// Moving this file to another depth changes the number needed. __FILE__ holds the path as it was
// given to the compiler, so a relative one makes the lookup depend on the working directory.
const fs::path SourceTree = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();

// Applies the changes in list order to a fresh default board, so a later change sees the result of
// the earlier ones. A refused change throws out of here and fails the test that asked for the
// board.
BoardDescription WithSets(std::initializer_list<const char*> changes) {
  BoardDescription board = DefaultBoard();
  for (const char* change : changes) ApplySetOption(board, change);
  return board;
}

// The name test.toml stands for no file on disk; it is the label that error messages put before
// line and column.
BoardDescription WithScenario(std::string_view text) {
  BoardDescription board = DefaultBoard();
  ApplyScenarioText(board, text, "test.toml");
  return board;
}

// The scenario and the list of sets are two spellings of one board. Values come both as TOML
// integers and as strings. The string is needed for token 61, because a TOML integer is signed
// 64-bit and 0xFFFFFFFFFFFFFFFF lies above its maximum.
TEST(BoardScenario, EverySectionSaysWhatTheSameSetsSay) {
  const char* scenario = R"(
boot-mode = 0x20
trigger-status = "0x80000003"
absent = ["TraceHandleHob", "BoardListPpi"]
missing = ["EmmcSetup"]
set = ["Setup[0x6FA]=1", "size:TraceHubData=8"]

[variables]
"Setup[0x2E]" = 2
"Cpu.d[0x17]" = 15000
"Pch.w[0x3EE]" = 0xBEEF

[bytes.Setup]
0x70 = [0x00, 0x11, 0x22]

[size]
SiSetup = 9

[pcd]
205 = 1
192 = false
61 = "0xFFFFFFFFFFFFFFFF"

[pcd-bytes]
79 = "02aabbccdd11223344"

[msr]
0x1AD = 0x2020202020202020

[cpuid.0x80000008]
eax = 0x3024

[cpuid.7]
ebx = 1
edx = 2

[mmio8]
0xFE001024 = 4

[mmio16]
0xFE010004 = 0x1234

[mmio32]
0xFED00000 = "0xFFFFFFFF"
)";
  // The sets stand in the order of the scenario's entries. A byte array turns into one write per
  // element: 0x70 = [0x00, 0x11, 0x22] becomes offsets 0x70, 0x71 and 0x72. The boolean false for
  // token 192 becomes 0.
  const BoardDescription expected = WithSets({
      "boot-mode=0x20", "trigger-status=0x80000003", "absent:TraceHandleHob", "absent:BoardListPpi",
      "missing:EmmcSetup", "Setup[0x6FA]=1", "size:TraceHubData=8", "Setup[0x2E]=2", "Cpu.d[0x17]=15000",
      "Pch.w[0x3EE]=0xBEEF", "Setup[0x70]=0", "Setup[0x71]=0x11", "Setup[0x72]=0x22", "size:SiSetup=9",
      "pcd:205=1", "pcd:192=0", "pcd:61=0xFFFFFFFFFFFFFFFF", "pcd-bytes:79=02aabbccdd11223344",
      "msr:0x1AD=0x2020202020202020", "cpuid:0x80000008.eax=0x3024", "cpuid:7.ebx=1", "cpuid:7.edx=2",
      "mmio8:0xFE001024=4", "mmio16:0xFE010004=0x1234", "mmio32:0xFED00000=0xFFFFFFFF",
  });
  const BoardDescription loaded = WithScenario(scenario);
  ExpectSameBoard(loaded, expected);
  // The sets above change every part of the board, so the comparison is not of two defaults.
  EXPECT_EQ(loaded.FindVariable("Setup")->bytes[0x71], 0x11);
}

// The pad keys are quoted because TOML reads a bare 16.5.input as nested tables. The device ID
// comes ahead of the pads since it selects the table they are checked against, and as a top-level
// key it must precede the first section anyway.
TEST(BoardScenario, PadSectionSaysWhatThePadSetsSay) {
  const char* scenario = R"(
pch-did = 0x3885

[pad]
"16.5.input" = true
"16.5.dw0" = 0x40000200
"11.91.cfglock" = 1
"0.0.owner" = 2
)";
  const BoardDescription expected =
      WithSets({"pch-did=0x3885", "pad:16.5.input=1", "pad:16.5.dw0=0x40000200", "pad:11.91.cfglock=1",
                "pad:0.0.owner=2"});
  ExpectSameBoard(WithScenario(scenario), expected);
  // Four pad settings make three entries, because input and dw0 of pad 16.5 share one.
  EXPECT_EQ(expected.chipset.gpio.pads.size(), 3u);

  // No device ID is given here, so the default one selects table A. Column 17 is where the value
  // starts: the quoted key fills columns 1 to 13 and the equals sign is at 15.
  board_test::ExpectRefused(board_test::TestScenario, "[pad]\n\"17.20.input\" = 1\n",
                            "test.toml:2:17: \"pad:17.20.input=1\": group 17 of GPIO table A has pads 0 to 19");
}

// The smram array carries one descriptor per string, where the set form separates them by commas
// within a single value.
TEST(BoardScenario, MemoryAndSmramKeysSayWhatTheSetsSay) {
  ExpectSameBoard(WithScenario("memory-size = \"512M\"\nsmram = [\"0xA0000+128K:0x0A\", \"0x7B000000+10M\"]\n"
                               "smram-count = 3\n"),
                  WithSets({"memory-size=512M", "smram=0xA0000+128K:0x0A,0x7B000000+10M", "smram-count=3"}));
  // An empty array says what the word none says in the set form: a board without descriptors.
  ExpectSameBoard(WithScenario("memory-size = 0x4000000\nsmram = []\n"),
                  WithSets({"memory-size=0x4000000", "smram=none"}));
  // The position is that of the wrong element, not of the key: the 5 stands at column 27. The
  // valid descriptor before it does not save the entry.
  board_test::ExpectRefused(board_test::TestScenario, "smram = [\"0x7B000000+8M\", 5]\n",
                            "test.toml:1:27: entries of smram must be strings");
}

TEST(BoardScenario, EntriesApplyInFileOrder) {
  // Removing the variable and then giving it a size stores it again with four zero bytes. The next
  // check swaps the two lines, and the removal wins.
  EXPECT_EQ(WithScenario("missing = [\"EmmcSetup\"]\nsize = { EmmcSetup = 4 }\n").FindVariable("EmmcSetup")->bytes,
            std::vector<uint8_t>(4, 0));
  EXPECT_EQ(WithScenario("size = { EmmcSetup = 4 }\nmissing = [\"EmmcSetup\"]\n").FindVariable("EmmcSetup"), nullptr);

  // Within one table too, although TOML sorts the keys ('.' before '['): the word written last wins.
  const BoardDescription overlapping = WithScenario("[variables]\n\"Setup[0x2E]\" = 5\n\"Setup.w[0x2D]\" = 0x0102\n");
  // The 16-bit write at 0x2D is little-endian: 0x02 goes to 0x2D and 0x01 to 0x2E, over the 5
  // written before it.
  EXPECT_EQ(overlapping.FindVariable("Setup")->bytes[0x2E], 0x01);
  const BoardDescription reversed = WithScenario("[variables]\n\"Setup.w[0x2D]\" = 0x0102\n\"Setup[0x2E]\" = 5\n");
  // With the byte write last, the 5 replaces the high byte of the word.
  EXPECT_EQ(reversed.FindVariable("Setup")->bytes[0x2E], 5);

  // Elements of the set array also apply from left to right, so the second value of token 205
  // replaces the first.
  EXPECT_EQ(WithScenario("set = [\"pcd:205=2\", \"pcd:205=1\"]\n").pcds.at(205), 1u);
}

// One faulty scenario. Lines count from 1 within text, before the test puts its own two lines in
// front.
struct ScenarioErrorCase {
  const char* text;
  int line;  // of the faulty entry within text
  // Expected part of the message. An empty string leaves just the position to be checked; it is
  // used for text that TOML itself rejects, a key without a value and a key given twice.
  const char* reason;
};

const ScenarioErrorCase ScenarioErrorCases[] = {
    {"boot-mode = \n", 1, ""},
    {"[pcd]\n205 = 1\n205 = 2\n", 3, ""},
    {"boot-mode = 0\nfrobnicate = 1\n", 2, "unknown key 'frobnicate' (known: boot-mode"},
    {"[Variables]\n", 1, "unknown key 'Variables'"},
    {"absent = \"TraceHandleHob\"\n", 1, "absent must be an array of strings, not a string"},
    {"missing = [\n  \"Setup\",\n  3,\n]\n", 3, "entries of missing must be strings, not an integer"},
    {"variables = 3\n", 1, "[variables] must be a table, not an integer"},
    {"[pcd]\n205 = -1\n", 2, "205 is negative"},
    {"[msr]\n0x1AD = 1.5\n", 2, "must be an integer or a string holding a number, not a floating-point"},
    {"[variables]\n\"Setup[0]\" = true\n", 2, "not a boolean"},
    {"\n[variables]\n\"Setup[0xE10]\" = 1\n", 3, "\"Setup[0xE10]=1\": offset 0xE10 (1 byte) lies outside"},
    {"[pcd]\n205 = 0x1FF\n", 2, "\"pcd:205=0x1FF\": value 0x1FF does not fit token 205"},
    {"[variables]\n\"pcd:205\" = 1\n", 2, "'pcd:205' is not a key of [variables]"},
    {"[size]\n\"Setup[1]\" = 1\n", 2, "'Setup[1]' is not a key of [size]"},
    {"[bytes.Setup]\nzz = [1]\n", 2, "offset 'zz' is not a number"},
    {"[bytes.Setup]\n0x70 = 1\n", 2, "bytes at 0x70 must be an array of byte values, not an integer"},
    {"[bytes.Setup]\n0xE0F = [1,\n  2]\n", 3, "\"Setup[0xE10]=2\": offset 0xE10 (1 byte) lies outside"},
    {"[bytes.Setup]\n0x10 = [0x100]\n", 2, "\"Setup[0x10]=0x100\": value 0x100 does not fit in a byte"},
    {"[bytes.Nowhere]\n0 = [1]\n", 2, "unknown variable 'Nowhere'"},
    {"[cpuid.1]\nesi = 1\n", 2, "unknown register 'esi'"},
    {"[cpuid]\n1 = 5\n", 2, "[cpuid.1] must be a table, not an integer"},
    {"[pcd-bytes]\n278 = 5\n", 2, "bytes of token 278 must be a string of hex digit pairs"},
    {"set = [\"bogus\"]\n", 1, "\"bogus\": missing '='"},
    {"absent = [\n  \"HookHostPpi\",\n  \"Nobody\",\n]\n", 3, "unknown stand-in 'Nobody'"},
    // TOML escapes can put any character into a change; the message shows it rather than ending there.
    {"set = [\"Set\\u0000up[0]=1\"]\n", 1, "\"Set\\x00up[0]=1\": unknown variable 'Set\\x00up'"},
    {"[variables]\n\"Se\\tup[0]\" = 1\n", 2, "\"Se\\x09up[0]=1\": unknown variable 'Se\\x09up'"},
    {"trigger-status = \"0x1FFFFFFFF\"\n", 1, "status 0x1FFFFFFFF is no EFI status"},
};

TEST(BoardScenario, ErrorsNameFileAndLineAndChangeNothing) {
  const BoardDescription original = DefaultBoard();
  for (const auto& c : ScenarioErrorCases) {
    SCOPED_TRACE(c.text);
    BoardDescription board = original;
    // A valid change ahead of the faulty entry must not stay applied; it shifts the lines by two.
    const std::string text = std::string("mmio32 = { 0xFED00000 = 1 }\n# the case\n") + c.text;
    const std::string message = board_test::ExpectRefused(board_test::TestScenario, text, c.reason, {}, original);
    EXPECT_EQ(message.rfind("test.toml:" + std::to_string(c.line + 2) + ":", 0), 0u) << message;
  }
}

TEST(BoardScenario, FilesAreReadFromDiskAndNamedInMessages) {
  // The process ID keeps test runs that share the temporary directory out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("board-scenario-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path good = dir / "good.toml";
  const fs::path bad = dir / "bad.toml";
  const fs::path fifo = dir / "fifo.toml";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens the file.
  std::ofstream(good) << "[pcd]\n205 = 1\n";
  std::ofstream(bad) << "[pcd]\n205 = 1\n170 = 0x300\n";
  // Stops the test here if the pipe cannot be made, since a later case depends on it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: the size alone refuses it, before a 32-bit process would run out of room reading it.
  const fs::path huge = dir / "huge.toml";
  std::ofstream(huge) << "[pcd]\n205 = 1\n";
  // 17 << 20 is 17825792 bytes, one MiB over the limit of 16 MiB and the number the message must
  // quote. The valid text at the front shows that the content is not the reason.
  fs::resize_file(huge, 17 << 20);

  BoardDescription board = DefaultBoard();
  ApplyScenarioFile(board, good.string());
  EXPECT_EQ(board.pcds.at(205), 1u);

  struct FileCase {
    fs::path path;
    std::string beginning;
  };
  std::vector<FileCase> cases = {
      {bad, bad.string() + ":3:"},
      {dir / "absent.toml", "scenario file '" + (dir / "absent.toml").string() + "': No such file or directory"},
      {dir, "scenario file '" + dir.string() + "': not a regular file"},
      // Nobody writes to it: reading it would wait for ever.
      {fifo, "scenario file '" + fifo.string() + "': not a regular file"},
      {"/dev/null", "scenario file '/dev/null': not a regular file"},
      {huge, "scenario file '" + huge.string() + "': 17825792 bytes, more than the 16 MiB a scenario may have"},
      {good / "x.toml", "scenario file '" + (good / "x.toml").string() + "': Not a directory"},
      // The operating system would read the name only up to the NUL, which names another file.
      {good.string() + std::string("\0.bak", 5), "scenario file '" + good.string() + "\\x00.bak': "},
  };
  // The superuser reads any file; permissions cannot be shown to hold there.
  if (::geteuid() != 0) {
    // Added at run time because the case holds only for a user whom permissions bind.
    const fs::path locked = dir / "locked.toml";
    std::ofstream(locked) << "[pcd]\n205 = 1\n";
    fs::permissions(locked, fs::perms::none);
    cases.push_back({locked, "scenario file '" + locked.string() + "': Permission denied"});
  }
  for (const auto& c : cases) {
    const std::string message = board_test::ExpectRefused(ApplyScenarioFile, c.path.string(), c.beginning);
    // The message must start with the text, not merely contain it.
    EXPECT_EQ(message.rfind(c.beginning, 0), 0u) << message;
  }
  fs::remove_all(dir);
}

// Text without any entry must load and leave the default board as it is, whether or not it ends in
// a newline.
TEST(BoardScenario, AnEmptyFileIsAnEmptyScenario) {
  const fs::path dir = fs::temp_directory_path() / ("board-scenario-empty-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* text : {"", "\n", "\n\n# no changes\n", " \t"}) {
    // Printed in escaped form, so that a failure shows which blank text was meant.
    SCOPED_TRACE(testing::PrintToString(text));
    const fs::path empty = dir / "empty.toml";
    // The same path is used for every text, so what the previous round wrote has to be cut off.
    std::ofstream(empty, std::ios::trunc) << text;
    BoardDescription board = DefaultBoard();
    EXPECT_NO_THROW(ApplyScenarioFile(board, empty.string()));
    ExpectSameBoard(board, DefaultBoard());
  }
  fs::remove_all(dir);
}

// Loads the examples one by one, each onto its own default board, so none can rely on another.
TEST(BoardScenario, ShippedExamplesLoadOntoTheDefaultBoard) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(SourceTree / "scenarios")) {
    if (entry.path().extension() != ".toml") continue;
    SCOPED_TRACE(entry.path().string());
    BoardDescription board = DefaultBoard();
    EXPECT_NO_THROW(ApplyScenarioFile(board, entry.path().string()));
    ++count;
  }
  // Without a lower bound the loop would pass on a directory that holds no scenario.
  EXPECT_GE(count, 2u);

  BoardDescription hook = DefaultBoard();
  ApplyScenarioFile(hook, (SourceTree / "scenarios" / "hook-unsupported.toml").string());
  // Loading without an error does not show that anything was set, so two tokens of this example
  // are checked by value.
  EXPECT_EQ(hook.pcds.at(205), 1u);
  EXPECT_EQ(hook.pcds.at(170), 2u);
}

}  // namespace
}  // namespace platform
