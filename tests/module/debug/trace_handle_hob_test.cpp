// GetTraceHandle on the simulated PEI core: finding TraceHandleHob, pointing the handle at the
// header inside the HOB, and honouring the active flag.
#include <gtest/gtest.h>

#include "module/debug/trace_handle.h"
#include "module/pi/guids.h"
#include "platform/firmware/trace_handle.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

// Publishes trace handles as HOBs on a simulated PEI core, then checks which handle GetTraceHandle
// returns and what it writes into the HOB. Each test gets a fresh machine; core and scope are
// constructed from it, so the machine has to stay the first member.
class GetTraceHandleTest : public testing::Test {
 protected:
  platform::Machine machine;
  platform::PeiCore core{machine};
  platform::ActiveMachineScope scope{machine};
};

TEST_F(GetTraceHandleTest, NoHobNoHandle) { EXPECT_EQ(GetTraceHandle(), nullptr); }

TEST_F(GetTraceHandleTest, HandleIsTheHobDataWithHeaderFixedUp) {
  platform::TraceHandle trace;
  ASSERT_EQ(trace.Publish(core), EFI_SUCCESS);
  ASSERT_NE(trace.Handle()->Header, trace.Header()) << "the fix-up would prove nothing";

  EXPECT_EQ(GetTraceHandle(), trace.Handle());
  EXPECT_EQ(trace.Handle()->Header, trace.Header());
  // Checks the address by arithmetic from the start of the HOB data as well, so the test does not
  // rest on the helper's Header() alone.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(trace.Header()), platform::GuidHobData(trace.Hob()) + TraceHandleHeaderOffset);
}

TEST_F(GetTraceHandleTest, InactiveHandleIsFixedUpButNotReturned) {
  platform::TraceHandle trace({.active = false});
  ASSERT_EQ(trace.Publish(core), EFI_SUCCESS);

  EXPECT_EQ(GetTraceHandle(), nullptr);
  // The header pointer is repaired even though the caller gets null, so the active flag must not
  // be tested before the fix-up.
  EXPECT_EQ(trace.Handle()->Header, trace.Header());
}

TEST_F(GetTraceHandleTest, FirstOfTwoHobsIsUsed) {
  platform::TraceHandle first;
  platform::TraceHandle second;
  ASSERT_EQ(first.Publish(core), EFI_SUCCESS);
  ASSERT_EQ(second.Publish(core), EFI_SUCCESS);

  EXPECT_EQ(GetTraceHandle(), first.Handle());
}

}  // namespace
