// The owner of HookHostPpi: its interface and when it calls the hook.
#include <gtest/gtest.h>

#include "module/pi/guids.h"
#include "platform/firmware/hook_host.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// These tests drive HookHost through the interface it publishes and through CallHook. The fixture
// installs the host in a PEI core, the tests fill in the flag and the hook address, and CallHook
// returns a record of what happened. The hook itself reports through two globals, since its
// signature leaves no room for a test context.
uint32_t seenValue = 0;
bool ranOnModuleStack = false;

EFI_STATUS EFIAPI Hook(uint32_t* value) {
  // The incoming value is saved before it is overwritten, so one call shows both directions: the
  // preset going in and 0x1234 coming out.
  seenValue = *value;
  *value = 0x1234;
  PeiCore* core = PeiCore::OfActiveMachine();
  ranOnModuleStack = core != nullptr && core->OnModuleStack();
  return EFI_UNSUPPORTED;
}

class FirmwareHookHostTest : public ::testing::Test {
 protected:
  FirmwareHookHostTest() { EXPECT_EQ(host.Install(core), EFI_SUCCESS); }

  Machine machine;
  PeiCore core{machine};
  HookHost host;
};

TEST_F(FirmwareHookHostTest, InterfaceIsZeroedPoolUnderItsGuid) {
  auto* interface = static_cast<HookHostInterface*>(core.FindPpi(HookHostPpiGuid));
  ASSERT_EQ(interface, host.Interface());
  EXPECT_EQ(interface->Installed, 0u);
  EXPECT_EQ(interface->Hook, 0u);
  const auto address = reinterpret_cast<uintptr_t>(interface);
  EXPECT_GE(address, core.Memory().Bottom());
  EXPECT_LT(address, core.Memory().Top());
}

TEST_F(FirmwareHookHostTest, CallsTheHookOnlyWhenItIsInstalled) {
  struct Case {
    uint32_t flag;
    bool withHook;
    bool called;
  };
  // The row with flag 2 and a hook expects no call, so the flag must equal 1; being non-zero is
  // not enough.
  constexpr Case Cases[] = {{0, false, false}, {1, false, false}, {0, true, false}, {2, true, false}, {1, true, true}};
  for (const auto& c : Cases) {
    host.Interface()->Installed = c.flag;
    host.Interface()->Hook = c.withHook ? reinterpret_cast<uintptr_t>(&Hook) : 0;
    seenValue = 0;
    const HookCallRecord& record = host.CallHook();
    EXPECT_EQ(record.called, c.called) << c.flag << c.withHook;
    EXPECT_EQ(record.flag, c.flag);
    if (c.called) {
      EXPECT_EQ(seenValue, HookHost::PresetValue);
      EXPECT_EQ(record.value, 0x1234u);
      EXPECT_EQ(record.status, EFI_UNSUPPORTED);
      EXPECT_TRUE(ranOnModuleStack);
    } else {
      EXPECT_EQ(seenValue, 0u);
    }
  }
  // Calls that found nothing to run are recorded too, hence five records for five rows.
  EXPECT_EQ(host.Calls().size(), std::size(Cases));
}

TEST(FirmwareHookHost, WithoutInstallNothingIsCalled) {
  HookHost host;
  EXPECT_FALSE(host.CallHook().called);
}

}  // namespace
}  // namespace platform
