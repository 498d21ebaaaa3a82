// The resume file's board digest: the same board gives the same digest, and each part of the board
// changes it.
#include <gtest/gtest.h>

#include <functional>

#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/sweep/sweep_board_digest.h"

namespace {

using platform::BoardDescription;

TEST(SweepBoardDigest, TheSameBoardGivesTheSameDigest) {
  // The two boards are built separately, so the digest may depend only on their contents and not
  // on addresses or on earlier calls.
  EXPECT_EQ(platform::SweepBoardDigest(platform::DefaultBoard(), "origin"),
            platform::SweepBoardDigest(platform::DefaultBoard(), "origin"));
  EXPECT_EQ(platform::SweepBoardDigest(platform::DefaultBoard(), "").size(), 64u);
}

TEST(SweepBoardDigest, EachPartOfTheBoardChangesIt) {
  struct Case {
    const char* part;
    std::function<void(BoardDescription&)> change;
  };
  // Flipping the lowest bit changes a value whatever the default is. The two cases that assign a
  // fixed value work only while the default board holds a different one, so a new default there
  // can make a case fail without any fault in the digest.
  const Case cases[] = {
      {"a Setup byte", [](BoardDescription& b) { platform::ApplySetOption(b, "Setup[0x50]=1"); }},
      {"a PCD", [](BoardDescription& b) { platform::ApplySetOption(b, "pcd:205=1"); }},
      {"an MSR", [](BoardDescription& b) { b.msrs[0x1A0] ^= 1; }},
      {"a left-out stand-in", [](BoardDescription& b) { b.absent.insert("HookHostPpi"); }},
      {"a byte of a volume's file", [](BoardDescription& b) { b.volumes.front().files.front().sections.front().bytes[0] ^= 1; }},
      {"a microcode update", [](BoardDescription& b) { b.microcodeUpdates.front().revision ^= 1; }},
      {"the boot mode", [](BoardDescription& b) { b.bootMode ^= 1; }},
  };
  const std::string unchanged = platform::SweepBoardDigest(platform::DefaultBoard(), "origin");
  for (const Case& c : cases) {
    // Each case starts from a fresh board, so one part's change cannot hide that another is
    // missing from the digest.
    BoardDescription board = platform::DefaultBoard();
    c.change(board);
    EXPECT_NE(platform::SweepBoardDigest(board, "origin"), unchanged) << c.part;
  }
  // The board is unchanged here: the origin text alone must alter the digest.
  EXPECT_NE(platform::SweepBoardDigest(platform::DefaultBoard(), "another origin"), unchanged);
}

}  // namespace
