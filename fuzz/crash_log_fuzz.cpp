// The crash-log region table comes from a PMC that may have failed while writing it: any discovery
// value over any SRAM contents. The input is the 64-bit discovery value, then the SRAM from offset 0.
// The capture must stay inside the SRAM window, publish only copies of regions it allocated, and
// leave the SRAM decoding off unless an allocation failed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "module/controllers/crash_log.h"
#include "module/pi/crash_log_hob.h"
#include "module/pi/guids.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 8 + platform::CrashLogSram::Size) return 0;
  platform::ChipsetSettings settings;
  std::memcpy(&settings.pmc.crashLogDiscovery, data, 8);
  // The table is whatever the input holds; no board-made table is laid over it.
  settings.crashLogSram.tableOffset.reset();

  platform::Machine machine;
  platform::ActiveMachineScope scope(machine);
  machine.Log().SetEnabled(false);
  platform::Chipset chipset = platform::InstallChipset(machine, settings);
  for (size_t at = 8; at + 4 <= size; at += 4) {
    uint32_t word;
    std::memcpy(&word, data + at, 4);
    chipset.crashLogSram->SetWord(static_cast<uint32_t>(at - 8), word);
  }
  platform::PeiCoreSettings coreSettings;
  coreSettings.memorySize = 0x01000000;
  platform::PeiCore core(machine, coreSettings);
  platform::VariableStore store;
  store.Set("Setup", SetupGuid, std::vector<uint8_t>(3600, 1));
  platform::VariablePpi variables(store);
  if (variables.Install(core) != EFI_SUCCESS) std::abort();

  core.CallOnModuleStack([] { CaptureCrashLog(); });

  if (const EFI_HOB_GUID_TYPE* hob = core.FindGuidHob(CrashLogHobGuid)) {
    const auto* entries = reinterpret_cast<const CrashLogHobEntry*>(platform::GuidHobData(hob));
    for (UINTN i = 0; i < CrashLogEntryCount(hob->Header.HobLength); ++i) {
      const CrashLogHobEntry& entry = entries[i];
      if (entry.Size > 0xFFFF) std::abort();
      if (entry.Address < core.Memory().Bottom() || entry.Address + entry.Size > core.Memory().Top()) std::abort();
    }
    if (chipset.crashLogSram->DecodeBase().has_value()) std::abort();
  }
  return 0;
}
