// The board-module forms (board-item, flash-region, recovery-range) from --set and from scenario
// files: what each sets on the board, and that every refusal names what is wrong and leaves the board
// as it was.
#include <gtest/gtest.h>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

using ItemAnswer = BoardDescription::BoardItemAnswer;
using Region = BoardDescription::FlashRegion;
using Range = BoardDescription::RecoveryRange;

TEST(BoardModuleForms, TheDefaultBoardAnswersItem3DWithZeroAndHasItsBiosRegion) {
  const BoardDescription board = DefaultBoard();
  // Comparing whole maps also proves that the default board has no other items; the same goes for
  // the regions below.
  EXPECT_EQ(board.boardItems, (std::map<uint32_t, ItemAnswer>{{0x3D, {0, EFI_SUCCESS}}}));
  EXPECT_EQ(board.flashRegions, (std::map<uint32_t, Region>{{1, {0, 0x01000000, EFI_SUCCESS}}}));
  EXPECT_EQ(board.recoveryRanges[0], (Range{3, 0x00FFF191}));
  EXPECT_EQ(board.recoveryRanges[4], (Range{0, 0}));
  EXPECT_EQ(board.FindVariable("PchSetup")->bytes[0x657], 1);
}

TEST(BoardModuleForms, SetTheAnswersRegionsAndRanges) {
  BoardDescription board = DefaultBoard();
  // The changes run in order on one board. A status form alters an entry that an earlier change
  // filled in and must leave its other values alone, as item 0x3D and region 2 show.
  for (const char* change :
       {"board-item:0x3D=1", "board-item-status:0x3D=0x80000007", "board-item:7=none", "flash-region:1=0x1000+0xFFF000",
        "flash-region:2=0x00001000+0x00200000", "flash-region-status:2=0x8000000E", "flash-region:0=none",
        "recovery-range:4=0x3:0x12345678", "recovery-range:0=0:0"})
    ApplySetOption(board, change);
  EXPECT_EQ(board.boardItems.at(0x3D), (ItemAnswer{1, EFI_DEVICE_ERROR}));
  // "none" keeps the item, with no byte and a successful status. For a flash region, "none" erases
  // the entry instead, and is accepted even where there was no entry, as for region 0.
  EXPECT_EQ(board.boardItems.at(7), (ItemAnswer{std::nullopt, EFI_SUCCESS}));
  EXPECT_EQ(board.flashRegions.at(1), (Region{0x1000, 0xFFF000, EFI_SUCCESS}));
  EXPECT_EQ(board.flashRegions.at(2), (Region{0x1000, 0x200000, EFI_NOT_FOUND}));
  EXPECT_EQ(board.flashRegions.count(0), 0u);
  EXPECT_EQ(board.recoveryRanges[4], (Range{3, 0x12345678}));
  EXPECT_EQ(board.recoveryRanges[0], (Range{0, 0}));

  ApplySetOption(board, "flash-region:1=none");
  ApplySetOption(board, "board-item:0x3D=none");
  EXPECT_EQ(board.flashRegions.count(1), 0u);
  EXPECT_FALSE(board.boardItems.at(0x3D).byte.has_value());
}

// Table name and key together make the same change as "table:key=value". Values may be bare
// numbers or quoted strings, and both kinds appear here.
TEST(BoardModuleForms, ScenarioTablesAreTheSameChanges) {
  BoardDescription fromFile = DefaultBoard();
  ApplyScenarioText(fromFile, R"(
[board-item]
0x3D = 1
[board-item-status]
0x3D = "0x80000007"
[flash-region]
1 = "0x1000+0xFFF000"
2 = "none"
[flash-region-status]
1 = 0x8000000E
[recovery-range]
2 = "0x1:0x2"
)", "modules.toml");
  BoardDescription fromSets = DefaultBoard();
  for (const char* change : {"board-item:0x3D=1", "board-item-status:0x3D=0x80000007", "flash-region:1=0x1000+0xFFF000",
                             "flash-region:2=none", "flash-region-status:1=0x8000000E", "recovery-range:2=0x1:0x2"})
    ApplySetOption(fromSets, change);
  board_test::ExpectSameBoard(fromFile, fromSets);
  // Equal boards could still both be wrong, so one value is checked against a known result:
  // 0x8000000E is EFI_NOT_FOUND in its 32-bit form.
  EXPECT_EQ(fromFile.flashRegions.at(1).status, EFI_NOT_FOUND);
}

// "EmmcSetup" has no form of its own: it is a variable like the others.
TEST(BoardModuleForms, EmmcSetupIsSetAndRemovedAsAVariable) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "EmmcSetup.w[0]=0x90");
  // w[0] writes a 16-bit little-endian word, so 0x90 becomes the bytes 0x90, 0x00. The variable is
  // two bytes long, and the write covers all of it.
  EXPECT_EQ(board.FindVariable("EmmcSetup")->bytes, (std::vector<uint8_t>{0x90, 0}));
  ApplySetOption(board, "missing:EmmcSetup");
  EXPECT_EQ(board.FindVariable("EmmcSetup"), nullptr);
}

TEST(BoardModuleForms, RefusalsSayWhyAndChangeNothing) {
  // The reason is matched as a part of the message, so the wording around it may change freely.
  // Several values sit just past a limit: 0x100 for a byte, 0x100000000 for 32 bits, and entry 5
  // of a table that ends at 4.
  const struct {
    const char* change;
    const char* reason;
  } cases[] = {
      {"board-item:0x3D=0x100", "result byte 0x100 is larger than 0xFF (or none)"},
      {"board-item:x=1", "item number 'x'"},
      {"board-item:0x100000000=1", "item number 0x100000000 is larger than"},
      {"board-item-status:1=later", "status 'later'"},
      {"board-item:1", "missing '='"},
      {"flash-region:1=0x1000", "'0x1000' is not BASE+SIZE (or none)"},
      {"flash-region:1=0x100000000+1", "base 0x100000000 is larger than"},
      {"flash-region:1=0+big", "size 'big'"},
      {"flash-region-status:1=", "no value after '='"},
      {"recovery-range:5=1:1", "range entry 5 is larger than 0x4 (the table has entries 0 to 4)"},
      {"recovery-range:0=1", "'1' is not WORD0:WORD1"},
      {"recovery-range:0=1:0x100000000", "word 1 0x100000000 is larger than"},
  };
  for (const auto& c : cases) platform::board_test::ExpectRefused(ApplySetOption, c.change, c.reason);
}

TEST(BoardModuleForms, AScenarioRefusalNamesTheFileAndLine) {
  // The bad value is on the second line of the text, after the table header, hence "test.toml:2:".
  // The message must also quote the change in its --set form, so both routes describe it alike.
  board_test::ExpectRefused(board_test::TestScenario, "[flash-region]\n1 = \"0x1000\"\n", "test.toml:2:",
                            "flash-region:1=0x1000");
}

}  // namespace
}  // namespace platform
