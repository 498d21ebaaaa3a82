// A machine and PEI core with the variable and PCD modules installed, for calling the module's
// entry and callbacks one at a time.
#pragma once

#include <gtest/gtest.h>

#include "module/pi/guids.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

// Members are built in declaration order, so the machine must stay first: the scope, chipset and
// core all take it. Likewise the store precedes its PPI, and the PCD database precedes the one
// that refers to it.
class CallbackFixture : public testing::Test {
 protected:
  explicit CallbackFixture(platform::PeiCoreSettings settings = {})
      : scope_(machine_), chipset_(platform::InstallChipset(machine_)), core_(machine_, settings) {
    // Setup starts as 3600 zero bytes; a test that needs it absent removes it.
    store_.Set("Setup", SetupGuid, std::vector<uint8_t>(3600, 0));
    // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed install is reported
    // but the test still runs.
    EXPECT_EQ(variables_.Install(core_), EFI_SUCCESS);
    EXPECT_EQ(pcdPpi_.InstallPcdPpi(core_), EFI_SUCCESS);
    EXPECT_EQ(pcdPpi_.InstallPiPcdPpi(core_), EFI_SUCCESS);
  }

  template <typename F>
  auto OnModuleStack(F&& f) {
    return core_.CallOnModuleStack(std::forward<F>(f));
  }

  platform::Machine machine_;
  platform::ActiveMachineScope scope_;
  platform::Chipset chipset_;
  platform::PeiCore core_;
  platform::VariableStore store_;
  platform::VariablePpi variables_{store_};
  platform::PcdDatabase pcds_;
  platform::PcdPpi pcdPpi_{pcds_};
};
