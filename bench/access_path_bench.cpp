// The simulated access path: one hardware access of the module, from its hw_access call through
// the machine's decode to the device model and the access log, as every boot pays it some ten
// thousand times. Then the boot that pays it most: an EC that takes every command but never
// answers, asked 256 times for a byte, each read polled out to its full time limit.
#include <benchmark/benchmark.h>

#include <string>

#include "module/core/hw_access.h"
#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"
#include "tools/peisim/module_map.h"

namespace {

// The accesses a default boot makes most, in turn: the EC status port, the PM timer, a PCI
// configuration dword through the ECAM window (0:31:0 vendor and device ID), a GPIO community
// register behind the P2SB window, and a legacy configuration read through 0xCF8/0xCFC.
void SimulatedAccessOfTheDefaultChipset(benchmark::State& state) {
  platform::Machine machine;
  platform::ActiveMachineScope active(machine);
  machine.Log().KeepOnly([](const platform::AccessRecord&) { return false; });
  const platform::Chipset chipset = platform::InstallChipset(machine, platform::DefaultBoard().chipset);
  benchmark::DoNotOptimize(chipset);
  uint32_t sink = 0;
  for (auto _ : state) {
    sink += PortIn8(0x66);
    sink += PortIn32(0x1808);
    sink += MemRead32(0xC00F8000);
    sink += MemRead32(0xFD6E0600);
    PortOut32(0xCF8, 0x8000F800);
    sink += PortIn32(0xCFC);
    // Keeps the log from filling, which would make the rest of the run cheaper than a boot.
    machine.Log().Clear();
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(SimulatedAccessOfTheDefaultChipset);

std::string EcReads(int count) {
  std::string calls = "ec-calls=";
  for (int i = 0; i < count; ++i) calls += i == 0 ? "read" : ",read";
  return calls;
}

void WholeBootOfABoardWhoseEcNeverAnswers(benchmark::State& state) {
  platform::BoardDescription board = platform::DefaultBoard();
  platform::ApplySetOption(board, "ec-fault=no-answer");
  platform::ApplySetOption(board, EcReads(static_cast<int>(state.range(0))));
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  for (auto _ : state) benchmark::DoNotOptimize(platform::Boot(board, module));
}
BENCHMARK(WholeBootOfABoardWhoseEcNeverAnswers)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
