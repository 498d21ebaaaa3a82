// A whole boot of the default board: platform set-up, the module's entry and callbacks, the
// report. What a user waits for per `peisim boot`, and twice per `peisim diff`.
#include <benchmark/benchmark.h>

#include "platform/board/default_board.h"
#include "platform/boot/boot_runner.h"
#include "tools/peisim/module_map.h"

namespace {

void WholeBootOfTheDefaultBoard(benchmark::State& state) {
  const platform::BoardDescription board = platform::DefaultBoard();
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  for (auto _ : state) benchmark::DoNotOptimize(platform::Boot(board, module));
}
BENCHMARK(WholeBootOfTheDefaultBoard)->Unit(benchmark::kMicrosecond);

// One boot of a sweep: the board prepared once, as `peisim sweep` boots it for every Setup change.
void WholeBootOfThePreparedDefaultBoard(benchmark::State& state) {
  const platform::BoardDescription board = platform::DefaultBoard();
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  const platform::BootPreparation preparation(board);
  platform::BootOptions options;
  options.preparation = &preparation;
  for (auto _ : state) benchmark::DoNotOptimize(platform::Boot(board, module, options));
}
BENCHMARK(WholeBootOfThePreparedDefaultBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
