// Cost of the MTRR calculation and of one cache request: the end-of-PEI map that every boot
// computes, random maps of a few ranges, one block of hundreds of ranges, and SetRangeCacheType on
// a fresh image.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "module/cache/apply_cache_ranges.h"
#include "module/cache/compute_variable_mtrrs.h"
#include "module/cache/mtrr_registers.h"
#include "platform/machine/machine.h"

namespace {

constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t GiB = 1ull << 30;
constexpr unsigned Width = 39;

// 0-2 GiB write-back with 8 MiB of SMRAM at 0x7B000000 carved out, MMIO up to 4 GiB, write-back
// above; the first megabyte UC as the request path hands it over.
const std::vector<CacheRange> EndOfPeiMap = {
    {0, MiB, CacheUncacheable},
    {MiB, 0x7B000000 - MiB, CacheWriteBack},
    {0x7B000000, 8 * MiB, CacheUncacheable},
    {0x7B800000, 0x80000000 - 0x7B800000, CacheWriteBack},
    {0x80000000, 2 * GiB, CacheUncacheable},
    {4 * GiB, (1ull << Width) - 4 * GiB, CacheWriteBack},
};

UINTN Calculate(const std::vector<CacheRange>& map, std::vector<CacheRange>& ranges, uint64_t* scratch,
                CacheRange* mtrrs) {
  ranges = map;
  UINTN scratchSize = CacheRequestScratchSize;
  UINTN count = 0;
  const EFI_STATUS status = ComputeVariableMtrrs(CacheWriteBack, 1ull << (Width - 1), ranges.data(),
                                                 static_cast<UINTN>(ranges.size()), scratch, &scratchSize, mtrrs, 64,
                                                 &count);
  benchmark::DoNotOptimize(status);
  return count;
}

void BM_ComputeVariableMtrrs_EndOfPeiMap(benchmark::State& state) {
  std::vector<CacheRange> ranges;
  std::vector<uint64_t> scratch(CacheRequestScratchSize / 8);
  CacheRange mtrrs[64];
  for (auto _ : state) benchmark::DoNotOptimize(Calculate(EndOfPeiMap, ranges, scratch.data(), mtrrs));
}
BENCHMARK(BM_ComputeVariableMtrrs_EndOfPeiMap);

// Maps of up to eight ranges of UC, WT and WB, boundaries on random powers of two from 1 MiB up.
std::vector<std::vector<CacheRange>> RandomMaps(size_t count) {
  std::mt19937_64 random(0xBE7C4);
  const CacheType types[] = {CacheUncacheable, CacheWriteThrough, CacheWriteBack};
  std::vector<std::vector<CacheRange>> maps;
  while (maps.size() < count) {
    std::set<uint64_t> cuts;
    const unsigned wanted = 1 + static_cast<unsigned>(random() % 7);
    while (cuts.size() < wanted) {
      const unsigned bits = 20 + static_cast<unsigned>(random() % (Width - 21));
      const uint64_t cut = (random() % ((1ull << (Width - bits)) - 1) + 1) << bits;
      cuts.insert(cut);
    }
    std::vector<uint64_t> points{0};
    points.insert(points.end(), cuts.begin(), cuts.end());
    points.push_back(1ull << Width);
    std::vector<CacheRange> map;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      CacheType type = types[random() % 3];
      while (!map.empty() && map.back().Type == type) type = types[random() % 3];
      map.push_back({points[i], points[i + 1] - points[i], type});
    }
    maps.push_back(map);
  }
  return maps;
}

void BM_ComputeVariableMtrrs_RandomMaps(benchmark::State& state) {
  const std::vector<std::vector<CacheRange>> maps = RandomMaps(256);
  std::vector<CacheRange> ranges;
  std::vector<uint64_t> scratch(CacheRequestScratchSize / 8);
  CacheRange mtrrs[64];
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Calculate(maps[next], ranges, scratch.data(), mtrrs));
    next = (next + 1) % maps.size();
  }
}
BENCHMARK(BM_ComputeVariableMtrrs_RandomMaps);

// 150 UC pages between WB ones at 52 address bits: one block of 335 vertices, beyond the 255 that
// byte-sized path costs hold, solved with two-byte costs in 1 MiB of scratch.
void BM_ComputeVariableMtrrs_LargeBlock(benchmark::State& state) {
  constexpr uint64_t Page = 0x1000;
  std::vector<CacheRange> map;
  for (uint64_t k = 0; k < 150; ++k) {
    map.push_back({2 * k * Page, Page, CacheUncacheable});
    map.push_back({(2 * k + 1) * Page, Page, CacheWriteBack});
  }
  map.back().Length = (1ull << 52) - map.back().Base;
  std::vector<CacheRange> ranges;
  std::vector<uint64_t> scratch((1u << 20) / 8);
  std::vector<CacheRange> mtrrs(256);
  for (auto _ : state) {
    ranges = map;
    UINTN scratchSize = 1u << 20;
    UINTN count = 0;
    const EFI_STATUS status = ComputeVariableMtrrs(CacheWriteBack, 1ull << 51, ranges.data(),
                                                   static_cast<UINTN>(ranges.size()), scratch.data(), &scratchSize,
                                                   mtrrs.data(), static_cast<UINTN>(mtrrs.size()), &count);
    if (status != EFI_SUCCESS || count != 150) {
      state.SkipWithError("the large block was not solved");
      break;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_ComputeVariableMtrrs_LargeBlock)->Unit(benchmark::kMicrosecond);

void BM_SetRangeCacheType_FreshImage(benchmark::State& state) {
  platform::Machine machine;
  machine.SetCpuid(1, 0, 0, 0, 1u << 12);
  machine.SetCpuid(0x80000000, 0x80000008, 0, 0, 0);
  machine.SetCpuid(0x80000008, Width, 0, 0, 0);
  machine.SetMsr(MtrrCapabilityMsr, MtrrCapabilityFixedRanges | 10);
  machine.Log().SetEnabled(false);
  platform::ActiveMachineScope scope(machine);
  MtrrImage image;
  for (auto _ : state) {
    std::memset(&image, 0, sizeof(image));
    image.DefaultType = CacheWriteBack;
    benchmark::DoNotOptimize(SetRangeCacheType(&image, CacheUncacheable, 0x80000000, 2 * GiB));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetRangeCacheType_FreshImage);

}  // namespace
