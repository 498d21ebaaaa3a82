// The PEI core a fuzz target's module code runs under, made once per process: 64 MiB of permanent
// memory, so that pool and pages for the largest output a target allows are there.
#pragma once

#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace fuzz {

struct FuzzPlatform {
  FuzzPlatform() : core(machine, Settings()), scope(machine) {}
  static platform::PeiCoreSettings Settings() {
    platform::PeiCoreSettings settings;
    settings.memorySize = 0x04000000;
    return settings;
  }
  platform::Machine machine;
  platform::PeiCore core;
  platform::ActiveMachineScope scope;
};

}  // namespace fuzz
