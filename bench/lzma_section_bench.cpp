// Cost of opening a 1 MiB LZMA section through the module's decode handler (scratch allocator,
// dictionary from PEI pages, given back after each decode), beside liblzma's own one-call decode of
// the same payload with malloc. The gap is what the module's way of getting memory costs.
#include <benchmark/benchmark.h>
#include <lzma.h>

#include <memory>
#include <vector>

#include "module/content/lzma_extraction.h"
#include "platform/board/lzma_payload.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"
#include "tests/module/content/lzma_section_builder.h"

namespace {

constexpr size_t PayloadSize = 1u << 20;

const std::vector<uint8_t>& Section() {
  static const std::vector<uint8_t> section =
      lzma_test::MakeSection(platform::EncodeLzmaPayload(lzma_test::SampleData(PayloadSize, 42)));
  return section;
}

void LzmaSectionDecodeOfOneMiB(benchmark::State& state) {
  platform::Machine machine;
  platform::ActiveMachineScope scope(machine);
  machine.Log().SetEnabled(false);
  const auto newCore = [&] { return std::make_unique<platform::PeiCore>(machine); };
  std::unique_ptr<platform::PeiCore> core = newCore();
  const std::vector<uint8_t>& section = Section();
  std::vector<uint8_t> output(PayloadSize);
  std::vector<uint8_t> scratch(0x10000);

  for (auto _ : state) {
    // Freed pages are not handed out again by the stand-in, so it is renewed before it runs dry.
    if (core->Memory().FreeTop() - core->Memory().FreeBottom() < 4 * PayloadSize) {
      state.PauseTiming();
      core.reset();
      core = newCore();
      state.ResumeTiming();
    }
    void* buffer = output.data();
    uint32_t authentication = 0;
    const EFI_STATUS status =
        core->CallOnModuleStack([&] { return LzmaSectionDecode(section.data(), &buffer, scratch.data(), &authentication); });
    benchmark::DoNotOptimize(output.data());
    if (status != EFI_SUCCESS) {
      state.SkipWithError("LzmaSectionDecode failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PayloadSize));
}
BENCHMARK(LzmaSectionDecodeOfOneMiB)->Unit(benchmark::kMillisecond);

void LzmaRawBufferDecodeOfOneMiB(benchmark::State& state) {
  const std::vector<uint8_t>& section = Section();
  const uint8_t* payload = section.data() + sizeof(EFI_GUID_DEFINED_SECTION);
  const size_t payloadSize = section.size() - sizeof(EFI_GUID_DEFINED_SECTION);
  lzma_options_lzma options = {};
  options.dict_size = 1u << 20;
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  options.ext_size_low = PayloadSize;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::vector<uint8_t> output(PayloadSize);

  for (auto _ : state) {
    size_t in = 0, out = 0;
    const lzma_ret result =
        lzma_raw_buffer_decode(filters, nullptr, payload + 13, &in, payloadSize - 13, output.data(), &out, output.size());
    benchmark::DoNotOptimize(output.data());
    if (result != LZMA_OK) {
      state.SkipWithError("lzma_raw_buffer_decode failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PayloadSize));
}
BENCHMARK(LzmaRawBufferDecodeOfOneMiB)->Unit(benchmark::kMillisecond);

}  // namespace
