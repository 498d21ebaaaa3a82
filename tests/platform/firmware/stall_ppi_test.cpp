// The PEI core's stall service: it waits in virtual time only, by exactly what it is asked for,
// and the PM timer, which counts from the same clock, sees the wait.
#include <gtest/gtest.h>

#include "module/pi/guids.h"
#include "platform/devices/pm_timer.h"
#include "platform/firmware/stall_ppi.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

class StallPpiTest : public ::testing::Test {
 protected:
  StallPpiTest() { EXPECT_EQ(stall.Install(core), EFI_SUCCESS); }

  const EFI_PEI_STALL_PPI* Located() const { return static_cast<const EFI_PEI_STALL_PPI*>(core.FindPpi(StallPpiGuid)); }

  Machine machine;
  PeiCore core{machine};
  StallPpi stall;
};

TEST_F(StallPpiTest, IsInstalledWithMicrosecondResolution) {
  const EFI_PEI_STALL_PPI* ppi = Located();
  ASSERT_EQ(ppi, stall.Interface());
  EXPECT_EQ(ppi->Resolution, 1u);
  EXPECT_NE(ppi->Stall, nullptr);
}

TEST_F(StallPpiTest, AdvancesTheVirtualClockByTheTimeAskedForAndRecordsEachCall) {
  const EFI_PEI_STALL_PPI* ppi = Located();
  const uint64_t start = machine.NowNs();
  EXPECT_EQ(ppi->Stall(core.ServicesLocation(), ppi, 500), EFI_SUCCESS);
  EXPECT_EQ(ppi->Stall(core.ServicesLocation(), ppi, 400000), EFI_SUCCESS);
  EXPECT_EQ(ppi->Stall(core.ServicesLocation(), ppi, 0), EFI_SUCCESS);
  EXPECT_EQ(machine.NowNs() - start, 400500u * 1000);
  ASSERT_EQ(stall.Calls().size(), 3u);
  EXPECT_EQ(stall.Calls()[0].microseconds, 500u);
  EXPECT_EQ(stall.Calls()[1].startNs, start + 500000);
  EXPECT_EQ(stall.Calls()[2].startNs, start + 400500000);
}

// The largest request a 32-bit count can make is more than an hour; the clock takes it whole.
TEST_F(StallPpiTest, TheLargestRequestDoesNotWrap) {
  const EFI_PEI_STALL_PPI* ppi = Located();
  EXPECT_EQ(ppi->Stall(core.ServicesLocation(), ppi, 0xFFFFFFFFu), EFI_SUCCESS);
  EXPECT_EQ(machine.NowNs(), uint64_t{0xFFFFFFFFu} * 1000);
}

TEST_F(StallPpiTest, TheTimerSeesTheWait) {
  machine.Emplace<PmTimer>(machine, PmTimer::DefaultReadStepNs);
  const uint32_t before = machine.IoRead(0x1808, AccessWidth::Dword) & 0xFFFFFF;
  const EFI_PEI_STALL_PPI* ppi = Located();
  EXPECT_EQ(ppi->Stall(core.ServicesLocation(), ppi, 1000), EFI_SUCCESS);
  const uint32_t after = machine.IoRead(0x1808, AccessWidth::Dword) & 0xFFFFFF;
  // 1 ms is 3579.545 ticks, plus the read step of the timer itself.
  EXPECT_GE(after - before, 3579u);
  EXPECT_LE(after - before, 3584u);
}

TEST_F(StallPpiTest, AnInterfaceThatIsNotTheStandInsWaitsNothing) {
  // A copy of the interface with room behind it, as another module's block would have.
  struct {
    EFI_PEI_STALL_PPI ppi;
    uint32_t rest[2] = {0, 0};
  } foreign{*Located()};
  EXPECT_EQ(foreign.ppi.Stall(core.ServicesLocation(), &foreign.ppi, 1000), EFI_INVALID_PARAMETER);
  EXPECT_EQ(foreign.ppi.Stall(core.ServicesLocation(), nullptr, 1000), EFI_INVALID_PARAMETER);
  EXPECT_EQ(machine.NowNs(), 0u);
  EXPECT_TRUE(stall.Calls().empty());
}

}  // namespace
}  // namespace platform
