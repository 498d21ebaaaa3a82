// A machine with the chipset, a PEI core and the variable PPI, on which one crash log is laid out:
// the PMC's discovery value, its faults, and the regions in the SRAM at 0:20:2.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "module/pi/crash_log_hob.h"
#include "module/pi/guids.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

// Tests build one board per case, run module code through OnModuleStack, then read the results
// back from the HOB, the PMC's requests and the SRAM function's registers.
struct CrashLogBoard {
  explicit CrashLogBoard(const platform::ChipsetSettings& settings = {}, const platform::PeiCoreSettings& core = {},
                         bool variablePpi = true)
      : scope(machine), chipset(platform::InstallChipset(machine, settings)), core(machine, core) {
    // 3600 zero bytes reach past offset 0x848, the Setup byte the tests change. The variable is
    // stored even when no PPI is installed to read it.
    store.Set("Setup", SetupGuid, std::vector<uint8_t>(3600, 0));
    if (variablePpi) {
      EXPECT_EQ(variables.Install(this->core), EFI_SUCCESS);
    }
  }

  // Setup must still be in the store, since the result of Find is dereferenced unchecked; at()
  // throws for an offset past its end.
  void SetSetupByte(uint32_t offset, uint8_t value) { store.Find(u"Setup", SetupGuid)->bytes.at(offset) = value; }

  template <typename F>
  auto OnModuleStack(F&& f) {
    return core.CallOnModuleStack(std::forward<F>(f));
  }

  struct Entry {
    uint64_t address;
    uint32_t size;
  };
  // The CrashLogHob's entries, or none without the HOB.
  std::vector<Entry> HobEntries() const {
    std::vector<Entry> entries;
    const EFI_HOB_GUID_TYPE* hob = core.FindGuidHob(CrashLogHobGuid);
    if (hob == nullptr) return entries;
    const auto* data = reinterpret_cast<const CrashLogHobEntry*>(platform::GuidHobData(hob));
    for (UINTN i = 0; i < CrashLogEntryCount(hob->Header.HobLength); ++i) entries.push_back({data[i].Address, data[i].Size});
    return entries;
  }
  // Tells a missing HOB from one without entries, which HobEntries returns alike as an empty
  // vector.
  bool HasHob() const { return core.FindGuidHob(CrashLogHobGuid) != nullptr; }

  std::vector<uint8_t> SubCommands() const {
    std::vector<uint8_t> sent;
    for (const auto& request : chipset.pmc->Requests()) sent.push_back(request.SubCommand());
    return sent;
  }
  size_t SetupReads() const {
    size_t reads = 0;
    // Each comparison adds 0 or 1; only the name is compared, not the GUID.
    for (const auto& read : variables.Reads()) reads += read.name == u"Setup";
    return reads;
  }
  uint32_t SramBar() { return chipset.crashLogSram->Function().Peek(0x10, platform::AccessWidth::Dword); }
  uint32_t SramCommand() { return chipset.crashLogSram->Function().Peek(0x04, platform::AccessWidth::Word); }

  // Members are built in this order: machine comes before the scope, chipset and core that take
  // it, and store before variables, which refers to it.
  platform::Machine machine;
  platform::ActiveMachineScope scope;
  platform::Chipset chipset;
  platform::PeiCore core;
  platform::VariableStore store;
  platform::VariablePpi variables{store};
};

// Discovery values.
inline constexpr uint64_t Mechanism0(uint32_t offset, uint32_t words = 0) {
  // Bit 0 marks the log present, and bits 2-3 stay 0 for mechanism 0. Mechanism0(0x100, 4) gives
  // 0x1000041.
  return 1u | (uint64_t{words & 0xFFF} << 4) | (uint64_t{offset & 0xFFFF} << 16);
}
inline constexpr uint64_t Mechanism1(uint16_t table, uint32_t flags = 0) {
  // Flags are ORed in unmasked, but being 32 bits wide they cannot reach the table offset in bits
  // 48-63. Mechanism1(0x40, 1u << 7) gives 0x0040000000000085.
  return 1u | (1u << 2) | flags | (uint64_t{table} << 48);
}
