// Cost of turning a 1920 x 1080 24-bit boot logo into BLT pixels with BmpToBlt, into a buffer the
// caller holds, against a memcpy of the BLT's bytes: the conversion writes every byte of the BLT
// buffer (its reserved bytes with what they held) and reads fewer, so memcpy's speed over the
// same bytes is the ceiling it is measured against. Both report bytes per second over the BLT's
// bytes, and the conversion's counter of_memcpy is memcpy's time over its own, measured side by
// side in each iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "module/content/bmp_to_blt.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"
#include "tests/module/content/bmp_builder.h"

namespace {

constexpr uint32_t Width = 1920, Height = 1080;
constexpr size_t BltBytes = size_t{Width} * Height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);

using Clock = std::chrono::steady_clock;

const std::vector<uint8_t>& Logo() {
  static const std::vector<uint8_t> image = bmp_test::Gradient24(Width, Height);
  return image;
}

// Each iteration converts, then copies the BLT buffer it made with memcpy; both meet the same
// caches and clock. The iteration's time is the conversion's.
void BmpToBltOf1920x1080(benchmark::State& state) {
  platform::Machine machine;
  platform::ActiveMachineScope scope(machine);
  const std::vector<uint8_t>& image = Logo();
  std::vector<uint8_t> output(BltBytes), copy(BltBytes);
  Clock::duration converting{}, copying{};
  for (auto _ : state) {
    void* blt = output.data();
    uint32_t size = static_cast<uint32_t>(output.size()), height = 0, width = 0;
    const Clock::time_point start = Clock::now();
    const EFI_STATUS status = BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &size, &height, &width);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
    const Clock::time_point converted = Clock::now();
    std::memcpy(copy.data(), output.data(), BltBytes);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const Clock::time_point copied = Clock::now();
    if (status != EFI_SUCCESS) {
      state.SkipWithError("BmpToBlt failed");
      break;
    }
    converting += converted - start;
    copying += copied - converted;
    state.SetIterationTime(std::chrono::duration<double>(converted - start).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BltBytes));
  if (converting.count() > 0)
    state.counters["of_memcpy"] = std::chrono::duration<double>(copying) / std::chrono::duration<double>(converting);
}
BENCHMARK(BmpToBltOf1920x1080)->UseManualTime()->Unit(benchmark::kMillisecond);

// The ceiling on its own: memcpy of as many bytes as the BLT buffer holds.
void MemcpyOf1920x1080Blt(benchmark::State& state) {
  std::vector<uint8_t> source(BltBytes, 0x5A), output(BltBytes);
  for (auto _ : state) {
    std::memcpy(output.data(), source.data(), BltBytes);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BltBytes));
}
BENCHMARK(MemcpyOf1920x1080Blt)->Unit(benchmark::kMillisecond);

}  // namespace
