// A sweep's cost per boot: the boot itself, then the comparison with the unchanged boot and its
// reduction to changed things, which a sweep pays once per boot as well. Beside
// WholeBootOfTheDefaultBoard (boot_bench.cpp), the difference is what the sweep adds.
#include <benchmark/benchmark.h>

#include <map>
#include <thread>

#include "platform/board/default_board.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/diff/report_diff.h"
#include "platform/sweep/changed_things.h"
#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_pair_booter.h"
#include "platform/sweep/sweep_share.h"
#include "platform/sweep/sweep_plan.h"
#include "tools/peisim/module_map.h"
#include "tools/peisim/sweep_workers.h"

namespace {

struct SweptBoard {
  platform::BoardDescription board = platform::DefaultBoard();
  platform::ModuleImage module = peisim::LinkedModuleImage();
  platform::BootReport base = platform::Boot(board, module);
  std::vector<platform::SweepVariation> variations;

  SweptBoard() {
    platform::SweepPlan plan{"Setup", 0, 0, {}};
    const std::vector<uint8_t>& setup = board.FindVariable("Setup")->bytes;
    plan.last = static_cast<uint32_t>(setup.size() - 1);
    variations = platform::PlanVariations(plan, setup);
  }
};

const SweptBoard& Board() {
  static const SweptBoard board;
  return board;
}

// One boot of the sweep after another, each with the next byte of Setup changed, in this process.
void SweepBootsOneJob(benchmark::State& state) {
  const SweptBoard& swept = Board();
  platform::SweepBooter booter(swept.board, "Setup", swept.module, swept.base);
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(booter.Run(swept.variations[next]));
    next = (next + 1) % swept.variations.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SweepBootsOneJob)->Unit(benchmark::kMicrosecond);

// The whole sweep of Setup's bytes, one changed value each, with a worker per core: boots per
// second of all of them, forks included.
void SweepOfSetupAllJobs(benchmark::State& state) {
  const SweptBoard& swept = Board();
  platform::SweepBooter booter(swept.board, "Setup", swept.module, swept.base);
  const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  for (auto _ : state) {
    peisim::StopSignals stop;
    size_t results = 0;
    peisim::RunSweepBoots(booter, swept.variations, jobs, stop, [&results](const platform::SweepResult&) { ++results; });
    benchmark::DoNotOptimize(results);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(swept.variations.size()));
  state.counters["jobs"] = jobs;
}
BENCHMARK(SweepOfSetupAllJobs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pair boots of a sweep of pairs, one after another in plan order, in this process: the pairs
// of Setup 0x600-0x63F, so that the booter made again for each row of pairs is paid as a sweep
// pays it (once per 63 pairs on the first row, fewer after).
void SweepPairBootsOneJob(benchmark::State& state) {
  const SweptBoard& swept = Board();
  const platform::SweepPlan plan{"Setup", 0x600, 0x63F, {}, true};
  const platform::SweepShareBoots boots(plan, swept.board.FindVariable("Setup")->bytes, {1, 1});
  platform::SweepBooter single(swept.board, "Setup", swept.module, swept.base);
  std::map<platform::SweepVariation, platform::SweepResult> singles;
  for (const platform::SweepVariation& variation : boots.Singles()) singles.emplace(variation, single.Run(variation));
  platform::SweepPairBooter booter(swept.board, "Setup", swept.module, swept.base, std::move(singles));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(booter.Run(boots.Pairs()[next]));
    next = (next + 1) % boots.Pairs().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SweepPairBootsOneJob)->Unit(benchmark::kMicrosecond);

// The comparison and the reduction alone, for a boot that changed a few policy fields and for one
// that changed nothing (most bytes of Setup).
void CompareAndReduce(benchmark::State& state, bool changed) {
  const SweptBoard& swept = Board();
  platform::BoardDescription board = swept.board;
  // Setup byte 0x2E is the level that gates most mapping rows: changed, it changes hundreds of
  // things. Byte 0 is read by no row.
  board.FindVariable("Setup")->bytes[changed ? 0x2E : 0] ^= 1;
  const platform::BootReport other = platform::Boot(board, swept.module);
  for (auto _ : state) benchmark::DoNotOptimize(platform::ChangedThings(platform::DiffReports(swept.base, other)));
}
BENCHMARK_CAPTURE(CompareAndReduce, SameReport, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CompareAndReduce, ChangedReport, true)->Unit(benchmark::kMicrosecond);

}  // namespace
