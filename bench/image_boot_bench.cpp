// A whole boot of the default board by the image a firmware build made, beside the same boot by
// the module compiled into the program: what running the shipped bytes costs. The image's code
// runs natively; each of its device accesses and processor operations is a trap that the emulation
// serves, about 3,700 in a default boot: by a signal the first time an instruction runs, by its
// direct path after that (platform/image/fast_trap_paths.h).
#include <benchmark/benchmark.h>

#include "platform/board/default_board.h"
#include "platform/boot/boot_runner.h"
#include "tools/peisim/module_image_option.h"

namespace {

void BootOfTheDefaultBoard(benchmark::State& state, const char* image) {
  const platform::BoardDescription board = platform::DefaultBoard();
  const peisim::BootedModule module(image);
  for (auto _ : state) benchmark::DoNotOptimize(platform::Boot(board, module.Module()));
}
BENCHMARK_CAPTURE(BootOfTheDefaultBoard, HostBuild, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BootOfTheDefaultBoard, Image, PEISIM_MODULE_IMAGE_DIR "/module.efi")->Unit(benchmark::kMicrosecond);

}  // namespace
