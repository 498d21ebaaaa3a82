/*
 * Checks how TraceHubMemorySize turns the debug switch, two hub modes and four size indexes into
 * one buffer size, with the hardware state set through the board. The chipset registers are filled
 * in before the platform is built from the board, and the function then runs inside that platform.
 * A second test uses the machine's log to show that some answers are reached without touching
 * hardware.
 */
#include <gtest/gtest.h>

#include "tests/module/cache/end_of_pei_platform.h"
#include "module/policy/trace_hub_memory_size.h"
#include "platform/board/default_board.h"

namespace {

using end_of_pei_test::EndOfPeiPlatform;

constexpr uint32_t MiB = 0x100000;

// Rows are filled by position and size comes last, so a row has to spell out all three flags even
// though they have defaults.
struct SizeCase {
  const char* name;
  uint8_t args[7];  // debugEnable, mode0, sizeA0, sizeB0, mode1, sizeA1, sizeB1
  bool meLocked = false;
  bool hub0InUse = false;
  bool hub1InUse = false;
  uint32_t size;
};

TEST(TraceHubMemorySize, SizesTheSharedBufferFromBothHubs) {
  // Indexes 0 to 6 stand for 0, 1, 8, 64, 128, 256 and 512 MiB. In the row where both hubs pass
  // the limit, 128 + 512 is too much, so 128 + 16 = 144 is rounded up to 256.
  const SizeCase cases[] = {
      {"hub 0 at 64 MiB with both modes on", {1, 1, 3, 0, 1, 0, 0}, false, false, false, 64 * MiB},
      {"hub 0 sums 1 GiB, over the 512 MiB limit: 16 MiB", {1, 1, 6, 6, 0, 0, 0}, false, false, false, 16 * MiB},
      {"hub 0 exactly 512 MiB: hub 1 is not added", {1, 1, 5, 5, 1, 6, 6}, false, false, false, 512 * MiB},
      {"64 + 8 MiB rounded up to 128 MiB", {1, 1, 3, 2, 0, 0, 0}, false, false, false, 128 * MiB},
      {"hub 1 added: 1 + 8 MiB rounded to 16 MiB", {1, 1, 1, 0, 1, 2, 0}, false, false, false, 16 * MiB},
      {"both hubs over 512 MiB: hub 0's size plus 16 MiB, rounded", {1, 1, 4, 0, 1, 6, 0}, false, false, false,
       256 * MiB},
      {"hub 1 alone", {1, 0, 3, 3, 1, 2, 0}, false, false, false, 8 * MiB},
      {"debug off", {0, 1, 3, 3, 1, 3, 3}, false, false, false, 0},
      {"debugEnable is tested for zero only", {0xF0, 1, 1, 0, 0, 0, 0}, false, false, false, 1 * MiB},
      {"an index of 7 in any size means no buffer", {1, 1, 3, 0, 1, 0, 7}, false, false, false, 0},
      {"an index of 7 even with debug off", {0, 1, 7, 0, 0, 0, 0}, false, false, false, 0},
      {"hub 1's mode has no index limit", {1, 0, 0, 0, 9, 1, 0}, false, false, false, 1 * MiB},
      {"mode 0 but hub 0 in use counts", {1, 0, 2, 0, 0, 0, 0}, false, true, false, 8 * MiB},
      {"mode 0 and hub 1 in use counts", {1, 0, 0, 0, 0, 2, 1}, false, false, true, 16 * MiB},
      {"both idle and off", {1, 0, 3, 3, 0, 3, 3}, false, false, false, 0},
      // Locked: hub 0 keeps buffer A only, hub 1's mode is dropped and the lock hides its use.
      {"ME lock drops hub 0's buffer B and hub 1", {1, 1, 3, 2, 1, 2, 0}, true, false, true, 64 * MiB},
      {"ME lock also hides a hub 0 in use", {1, 0, 3, 0, 0, 0, 0}, true, true, false, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::BoardDescription board = platform::DefaultBoard();
    // Bit 1 of this status marks the ME as locked; bit 24 of a hub's status, below, marks the hub
    // as in use.
    board.chipset.me.status6C = c.meLocked ? 0x2 : 0;
    board.chipset.traceHubs[0].status = c.hub0InUse ? 1u << 24 : 0;
    board.chipset.traceHubs[1].status = c.hub1InUse ? 1u << 24 : 0;
    EndOfPeiPlatform platform(board);
    const uint8_t* a = c.args;
    EXPECT_EQ(platform.Run([&] { return TraceHubMemorySize(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); }), c.size);
  }
}

TEST(TraceHubMemorySize, AsksNoHardwareWhenDebugIsOffOrAnIndexIsInvalid) {
  EndOfPeiPlatform platform(platform::DefaultBoard());
  // Drops whatever building the platform logged, so that the final check sees just the two calls.
  platform.Machine().Log().Clear();
  EXPECT_EQ(platform.Run([] { return TraceHubMemorySize(0, 0, 1, 0, 0, 0, 0); }), 0u);
  // Index 8 belongs to hub 1, whose mode is off: the indexes are checked whether or not their hub
  // counts.
  EXPECT_EQ(platform.Run([] { return TraceHubMemorySize(1, 0, 1, 0, 0, 8, 0); }), 0u);
  EXPECT_TRUE(platform.Machine().Log().Entries().empty());
}

}  // namespace
