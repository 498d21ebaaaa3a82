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

// One timer read again and again as time moves on by steps of every size: a busy-wait's, one that
// crosses a whole second, a stall's of minutes, so that each reading is worked out from the one
// before; each must still be the whole ticks of the time since reset.
TEST_F(PmTimerTest, CounterStaysExactAsTimeMovesOnInStepsOfEverySize) {
  const uint64_t steps[] = {1, 279, 1, 1000, 999999999, 7, 1000000000, 0x0FFFFFFF, 0x10000000, 0x10000001,
                            3, 600000000000ull, 1000, 123456789, 1};
  for (int round = 0; round < 3; ++round) {
    for (const uint64_t step : steps) {
      machine.AdvanceNs(step);
      SCOPED_TRACE(machine.NowNs());
      ASSERT_EQ(timer.Counter(), static_cast<uint32_t>(PmTimer::TicksAt(machine.NowNs())) & PmTimer::CounterMask);
    }
  }
  // A counter set in between keeps counting from the value it was given.
  timer.SetCounter(0x123456);
  const uint64_t set = machine.NowNs();
  machine.AdvanceNs(1000);
  EXPECT_EQ(timer.Counter(), 0x123456u + PmTimer::TicksAt(set + 1000) - PmTimer::TicksAt(set));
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
