// The PMC and crash-log forms: what each sets on the board, and that every refusal names what is
// wrong and leaves the board as it was.
#include <gtest/gtest.h>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/set_option.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

// Applies PMC and crash-log changes to a default board through ApplySetOption and reads the
// chipset fields back. The first test piles its changes onto one board, so the removals at its end
// undo what the earlier steps set. The second hands ExpectRefused a table of bad changes, each
// with a piece of the message that must explain the refusal.
TEST(CrashLogForms, SetThePmcAndTheSramRegions) {
  BoardDescription board = DefaultBoard();
  EXPECT_EQ(board.chipset.pmc.crashLogDiscovery, 0x01000001u);
  ASSERT_EQ(board.chipset.crashLogSram.regions.size(), 1u);

  // The default board already has one region, so region 0 replaces it and region 1 extends the
  // list to two.
  for (const char* change : {"pmc:discovery=0x00400000000000A5", "pmc:latency-us=250", "pmc:fault=busy",
                             "crashlog-region:0=0x1000+64:7", "crashlog-region:1=0x2000+0x10:0x80000000",
                             "crashlog-table-count=9"})
    ApplySetOption(board, change);
  EXPECT_EQ(board.chipset.pmc.crashLogDiscovery, 0x00400000000000A5u);
  // The form takes microseconds while the board keeps nanoseconds: 250 * 1000 = 250000.
  EXPECT_EQ(board.chipset.pmc.commandLatencyNs, 250000u);
  EXPECT_EQ(board.chipset.pmc.fault, PmcFault::StuckBusy);
  // Word counts may be decimal or 0x-hex, so 0x10 is stored as 16. The second fill uses the top
  // bit of a 32-bit word.
  const std::vector<CrashLogRegionSetting> expected = {{0x1000, 64, 7}, {0x2000, 16, 0x80000000}};
  EXPECT_EQ(board.chipset.crashLogSram.regions, expected);
  EXPECT_EQ(board.chipset.crashLogSram.tableCount, 9u);

  // Taking out region 1 shortens the list to region 0 alone.
  ApplySetOption(board, "crashlog-region:1=none");
  ApplySetOption(board, "crashlog-table-count=auto");
  ApplySetOption(board, "pmc:fault=none");
  EXPECT_EQ(board.chipset.crashLogSram.regions.size(), 1u);
  // With auto the board holds no count at all, which differs from a count of 0.
  EXPECT_FALSE(board.chipset.crashLogSram.tableCount.has_value());
  EXPECT_EQ(board.chipset.pmc.fault, PmcFault::None);
}

TEST(CrashLogForms, RefusalsSayWhyAndChangeNothing) {
  const struct {
    const char* change;
    // Several rows sit one step past a limit: 2^64 for discovery, 0x10000 for an offset or word
    // count, and 2^32 for a fill word.
    const char* reason;
  } cases[] = {
      {"pmc:fault=sometimes", "fault 'sometimes' is not none, busy or error"},
      {"pmc:discovery=0x10000000000000000", "does not fit in 64 bits"},
      {"pmc:latency-us=20000000", "latency 20000000 is larger than"},
      {"pmc:speed=1", "pmc has no setting 'speed'"},
      {"pmc:discovery", "missing '='"},
      {"crashlog-region:2=0+1:1", "region number 2 is larger than 0x1"},
      {"crashlog-region:x=0+1:1", "region number 'x'"},
      {"crashlog-region:0=0x100+4", "is not OFFSET+WORDS:FILL"},
      {"crashlog-region:0=0x10000+4:1", "offset 0x10000 is larger than 0xFFFF"},
      {"crashlog-region:0=0+0x10000:1", "word count 0x10000 is larger than 0xFFFF"},
      {"crashlog-region:0=0+1:0x100000000", "fill word 0x100000000 is larger than"},
      {"crashlog-table-count=lots", "table count 'lots'"},
  };
  for (const auto& c : cases) platform::board_test::ExpectRefused(ApplySetOption, c.change, c.reason);
}

}  // namespace
}  // namespace platform
