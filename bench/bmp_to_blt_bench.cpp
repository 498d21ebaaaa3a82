// Cost of turning a 1920 x 1080 24-bit boot logo into BLT pixels with BmpToBlt, into a buffer the
// caller holds, beside a memcpy of the same image bytes: the conversion reads every byte once and
// writes three of every four output bytes, so memcpy's speed is the ceiling it is measured against.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "module/content/bmp_to_blt.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"
#include "tests/module/content/bmp_builder.h"

namespace {

constexpr uint32_t Width = 1920, Height = 1080;

const std::vector<uint8_t>& Logo() {
  static const std::vector<uint8_t> image = bmp_test::Gradient24(Width, Height);
  return image;
}

void BmpToBltOf1920x1080(benchmark::State& state) {
  platform::Machine machine;
  platform::ActiveMachineScope scope(machine);
  const std::vector<uint8_t>& image = Logo();
  std::vector<uint8_t> output(size_t{Width} * Height * 4);
  for (auto _ : state) {
    void* blt = output.data();
    uint32_t size = static_cast<uint32_t>(output.size()), height = 0, width = 0;
    const EFI_STATUS status = BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &size, &height, &width);
    benchmark::DoNotOptimize(output.data());
    if (status != EFI_SUCCESS) {
      state.SkipWithError("BmpToBlt failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BmpToBltOf1920x1080)->Unit(benchmark::kMillisecond);

void MemcpyOf1920x1080Bmp(benchmark::State& state) {
  const std::vector<uint8_t>& image = Logo();
  std::vector<uint8_t> output(image.size());
  for (auto _ : state) {
    std::memcpy(output.data(), image.data(), image.size());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(MemcpyOf1920x1080Bmp)->Unit(benchmark::kMillisecond);

}  // namespace
