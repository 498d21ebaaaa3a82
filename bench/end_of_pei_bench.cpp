// Cost of the whole end-of-PEI cache set-up on the default board: SMRAM walk, the three legacy
// fixed ranges, three SMRAM blocks (each recomputing the variable set), and the write-out of the
// image in one update window. Every iteration starts from the same HOB list and policy tables.
#include <benchmark/benchmark.h>


#include "module/cache/end_of_pei_cache_setup.h"
#include "platform/board/default_board.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/smram_descriptors.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

void EndOfPeiCacheSetupOnTheDefaultBoard(benchmark::State& state) {
  const platform::BoardDescription board = platform::DefaultBoard();
  platform::Machine machine;
  platform::ActiveMachineScope scope(machine);
  for (const auto& [index, value] : board.msrs) machine.SetMsr(index, value);
  for (const auto& [leaf, r] : board.cpuid) machine.SetCpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
  (void)platform::InstallChipset(machine, board.chipset);
  platform::PeiCore core(machine);
  (void)platform::PublishSmramDescriptors(core, board.smram);
  platform::SiliconCodeSettings settings;
  settings.installPolicyTriggerPpi = false;
  platform::SiliconCode silicon(settings);
  if (silicon.Install(core) != EFI_SUCCESS) {
    state.SkipWithError("the silicon code's policy tables could not be built");
    return;
  }
  // A recorded access per register write would grow the log without bound over the iterations.
  machine.Log().SetEnabled(false);

  for (auto _ : state) {
    const EFI_STATUS status = core.CallOnModuleStack([] { return EndOfPeiCacheSetup(); });
    benchmark::DoNotOptimize(status);
    if (status != EFI_SUCCESS) {
      state.SkipWithError("EndOfPeiCacheSetup failed");
      break;
    }
  }
}
BENCHMARK(EndOfPeiCacheSetupOnTheDefaultBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
