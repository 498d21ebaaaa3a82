// The EC and hashed-table settings in the --set notation and in scenario files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/board/board_test_support.h"
#include "platform/board/default_board.h"
#include "platform/board/default_ec.h"
#include "platform/board/ec_setting_form.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"

namespace {

using platform::ApplySetOption;
using platform::BoardDescription;
using platform::DefaultBoard;

// Drives the EC and hashed-table settings through ApplySetOption and, for one set of changes,
// through ApplyScenarioText as well. Most tests apply several changes in sequence to one board, so
// later expectations include what the earlier changes left. The last test builds two boards from
// the same settings by the two routes and compares them.
TEST(EcSettingForm, CommandsAndFaults) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "ec-command:0x91=0102ff");
  // A command set to none keeps its entry with an empty answer, whereas unknown leaves the command
  // without an entry. Comparing the whole map shows both: 0x80 is there with no bytes and 0x90 is
  // not there.
  ApplySetOption(board, "ec-command:0x80=none");
  ApplySetOption(board, "ec-command:0x90=unknown");
  EXPECT_EQ(board.chipset.ec.commands,
            (std::map<uint8_t, std::vector<uint8_t>>{{0x80, {}}, {0x91, {0x01, 0x02, 0xFF}}}));

  // Each fault has a field of its own, so the three changes add up instead of replacing one
  // another. A single none then clears them all.
  ApplySetOption(board, "ec-fault=stale-output:0x77");
  ApplySetOption(board, "ec-fault=input-never-drains");
  ApplySetOption(board, "ec-fault=no-answer");
  EXPECT_EQ(board.chipset.ec.staleOutput, std::optional<uint8_t>(0x77));
  EXPECT_TRUE(board.chipset.ec.inputNeverDrains);
  EXPECT_TRUE(board.chipset.ec.noAnswer);
  ApplySetOption(board, "ec-fault=none");
  EXPECT_FALSE(board.chipset.ec.staleOutput);
  EXPECT_FALSE(board.chipset.ec.inputNeverDrains || board.chipset.ec.noAnswer);
}

TEST(EcSettingForm, HashedTableBytesAndSize) {
  BoardDescription board = DefaultBoard();
  ASSERT_EQ(board.hashedTable, platform::DefaultHashedTable());
  // The digits are bytes in memory order, so 04000000 is stored as 4, 0, 0, 0.
  ApplySetOption(board, "hashed-table:0=04000000");
  EXPECT_EQ(std::vector<uint8_t>(board.hashedTable.begin(), board.hashedTable.begin() + 4),
            (std::vector<uint8_t>{4, 0, 0, 0}));
  // Shrinking keeps the front of the table: the four bytes just written and the default bytes 4 to
  // 7.
  ApplySetOption(board, "hashed-table-size=8");
  EXPECT_EQ(board.hashedTable.size(), 8u);
  // The default pattern (byte i = 7 i + 0x35) stays; the data grows, zeros between.
  ApplySetOption(board, "hashed-table:0x10=AABB");
  // Byte 4 is 7 * 4 + 0x35 = 0x51 and byte 7 is 0x66. Writing two bytes at offset 16 makes the
  // table 18 bytes long, and bytes 8 to 15 are zero because the defaults cut off by the resize do
  // not come back.
  EXPECT_EQ(board.hashedTable, (std::vector<uint8_t>{4, 0, 0, 0, 0x51, 0x58, 0x5F, 0x66, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0xAA, 0xBB}));
}

TEST(EcSettingForm, RefusedChangesNameTheProblemAndLeaveTheBoard) {
  struct Case {
    const char* change;
    const char* message;
  };
  // An empty item in a call list is refused as a call named '' and not skipped. One byte at offset
  // 0xFFE0 would need a table of 0xFFE1 bytes, one more than the largest size, 0xFFE0.
  const Case cases[] = {
      {"ec-command:0x100=01", "command 0x100 is larger than 0xFF"},
      {"ec-command:0x90", "expected ec-command:CMD=HEX"},
      {"ec-command:0x90=0x01", "without 0x"},
      {"ec-command:0x90=123", "odd number of hex digits"},
      {"ec-command:0x90=zz", "'zz' is not a pair of hex digits"},
      {"ec-fault=hang", "unknown EC fault 'hang'"},
      {"ec-fault=stale-output:256", "stale byte 256 is larger than 0xFF"},
      {"ec-calls=", "no value after '='"},
      {"ec-calls=cmd:0x90,,read", "unknown EC call ''"},
      {"ec-calls=cmd:0x90,write:1", "unknown EC call 'write:1'"},
      {"ec-calls=data:0x1FF", "data byte 0x1FF is larger than 0xFF"},
      {"hashed-table:0xFFE0=00", "do not fit the HOB"},
      {"hashed-table:x=00", "offset 'x'"},
      {"hashed-table-size=0x10000", "size 0x10000 is larger than 0xFFE0"},
  };
  for (const Case& c : cases) platform::board_test::ExpectRefused(ApplySetOption, c.change, c.message, "--set");
}

TEST(EcSettingForm, ScenarioKeysGiveTheSameBoardAsTheSetForms) {
  BoardDescription fromFile = DefaultBoard();
  // A scenario writes repeated faults and the call list as arrays; --set repeats ec-fault and
  // separates the calls with commas.
  platform::ApplyScenarioText(fromFile, R"(
ec-fault = ["stale-output:0x12", "no-answer"]
hashed-table-size = 0x400
ec-calls = ["cmd:0x92", "data:7", "read"]

[ec-command]
0x92 = "0A0B"

[hashed-table]
0 = "00010000"
)",
                              "ec.toml");
  BoardDescription fromSet = DefaultBoard();
  for (const char* change : {"ec-fault=stale-output:0x12", "ec-fault=no-answer", "hashed-table-size=0x400",
                             "ec-command:0x92=0A0B", "hashed-table:0=00010000", "ec-calls=cmd:0x92,data:7,read"})
    ApplySetOption(fromSet, change);
  platform::board_test::ExpectSameBoard(fromFile, fromSet);
  EXPECT_EQ(fromFile.ecCalls.size(), 3u);
  ApplySetOption(fromSet, "ec-calls=none");
  EXPECT_TRUE(fromSet.ecCalls.empty());
  // More calls than a session may have are refused.
  std::string many = "ec-calls=read";
  // The text starts with one read and gains MaxEcCalls more, so the list is exactly one call too
  // long.
  for (size_t i = 0; i < platform::MaxEcCalls; ++i) many += ",read";
  EXPECT_THROW(ApplySetOption(fromSet, many), platform::InputError);
  // Four bytes written at offset 0 lie within the 0x400 bytes asked for, so they leave the size
  // alone.
  EXPECT_EQ(fromFile.hashedTable.size(), 0x400u);
}

}  // namespace
