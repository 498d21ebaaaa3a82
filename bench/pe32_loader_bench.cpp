// Cost of loading the module's own image as boot --image does: reading and checking it (headers,
// sections, every relocation block, the SHA-256 of the file the report names), and placing it
// (laying out the sections and applying every relocation) beside a plain memcpy of the same
// bytes. A sweep boots thousands of times; what it pays per boot is the placing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/board/module_image.h"
#include "platform/image/pe32_loader.h"

namespace {

void Pe32ReadModuleImage(benchmark::State& state) {
  if (!platform::ModuleImageIsLinked()) {
    state.SkipWithError("this build carries the stand-in image");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReadPe32Image(platform::ModuleImage(), "module.efi"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(platform::ModuleImage().size()));
}
BENCHMARK(Pe32ReadModuleImage);

void Pe32PlaceModuleImage(benchmark::State& state) {
  if (!platform::ModuleImageIsLinked()) {
    state.SkipWithError("this build carries the stand-in image");
    return;
  }
  const platform::Pe32Image image = platform::ReadPe32Image(platform::ModuleImage(), "module.efi");
  std::vector<uint8_t> memory(image.sizeOfImage);
  for (auto _ : state) {
    platform::PlacePe32ImageAt(image, memory, 0xFFE00000);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image.sizeOfImage);
  state.counters["relocations"] = static_cast<double>(image.relocations.size());
}
BENCHMARK(Pe32PlaceModuleImage);

void Pe32CopyModuleImage(benchmark::State& state) {
  const std::span<const uint8_t> bytes = platform::ModuleImage();
  std::vector<uint8_t> memory(bytes.size());
  for (auto _ : state) {
    std::memcpy(memory.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(Pe32CopyModuleImage);

}  // namespace
