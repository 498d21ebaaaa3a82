// The PM timer counts virtual time at 3.579545 MHz in 24 bits, and each read moves time on.
#include <gtest/gtest.h>

#include "platform/devices/pm_timer.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

class PmTimerTest : public ::testing::Test {
 protected:
  Machine machine;
  PmTimer& timer = machine.Emplace<PmTimer>(machine);
};

TEST_F(PmTimerTest, CounterFollowsTheVirtualClock) {
  struct Case {
    uint64_t ns;
    uint32_t ticks;
  };
  // One second is 3,579,545 ticks; the counter keeps the low 24 bits of the whole ticks elapsed.
  const Case cases[] = {
      {0, 0},
      {279, 0},  // just under one tick period (279.365 ns)
      {280, 1},
      {1000000, 3579},
      {1000000000, 3579545},
      {5000000000, 17897725 & 0xFFFFFF},
      {3600000000000ull, static_cast<uint32_t>(3600ull * 3579545) & 0xFFFFFF},
      {18446744073709ull, static_cast<uint32_t>(18446ull * 3579545 + 744073709ull * 3579545 / 1000000000) & 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ns);
    Machine fresh;
    PmTimer& freshTimer = fresh.Emplace<PmTimer>(fresh);
    fresh.AdvanceNs(c.ns);
    EXPECT_EQ(freshTimer.Counter(), c.ticks);
    EXPECT_EQ(fresh.IoRead(PmTimer::Port, AccessWidth::Dword), c.ticks);
  }
}

TEST_F(PmTimerTest, EveryReadAdvancesTheClockByTheStep) {
  EXPECT_EQ(machine.IoRead(PmTimer::Port, AccessWidth::Dword), 0u);
  EXPECT_EQ(machine.NowNs(), 1000u);
  EXPECT_EQ(machine.IoRead(PmTimer::Port, AccessWidth::Dword), 3u);  // 3.58 ticks after 1 us
  timer.SetReadStepNs(250);
  (void)machine.IoRead(PmTimer::Port, AccessWidth::Dword);
  EXPECT_EQ(machine.NowNs(), 2250u);
  EXPECT_EQ(timer.Counter(), 8u);
  // The log stamps the read with the time the counter was sampled.
  EXPECT_EQ(machine.Log().Entries().back().timeNs, 2000u);
}

TEST_F(PmTimerTest, CounterWrapsAt24Bits) {
  timer.SetCounter(0xFFFFFE);
  EXPECT_EQ(machine.IoRead(PmTimer::Port, AccessWidth::Dword), 0xFFFFFEu);
  EXPECT_EQ(machine.IoRead(PmTimer::Port, AccessWidth::Dword), 0x000001u);  // 0xFFFFFE + 3
  EXPECT_EQ(machine.IoRead(PmTimer::Port, AccessWidth::Dword) >> 24, 0u);
}

TEST_F(PmTimerTest, NarrowReadsAndWritesAreGuestErrors) {
  machine.AdvanceNs(1000000);  // counter 3579 = 0x0DFB
  EXPECT_EQ(machine.IoRead(PmTimer::Port, AccessWidth::Byte), 0xFBu);
  EXPECT_EQ(machine.IoRead(PmTimer::Port + 1, AccessWidth::Byte), 0x0Du);
  machine.IoWrite(PmTimer::Port, AccessWidth::Dword, 0);
  EXPECT_EQ(machine.GuestErrors().CountContaining("dword reads"), 2u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("read-only"), 1u);
  EXPECT_GE(timer.Counter(), 3579u);
}

}  // namespace
}  // namespace platform
