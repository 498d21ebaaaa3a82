// The printers of a default boot's report beside the boot that makes it: each of the page, the
// text and the JSON is to cost less than the boot it prints (the JSON under half a millisecond,
// the page under one, the text under half), so that printing never doubles what a user waits for.
// The boot is the prepared one of a sweep, the board's volumes built once, as the printers here
// print one prepared boot's report again and again.
#include <benchmark/benchmark.h>

#include "platform/board/default_board.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/html/report_html.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tools/peisim/module_map.h"

namespace {

struct PreparedDefaultBoard {
  platform::BoardDescription board = platform::DefaultBoard();
  platform::ModuleImage module = peisim::LinkedModuleImage();
  platform::BootPreparation preparation{board};

  platform::BootReport Boot() const {
    platform::BootOptions options;
    options.preparation = &preparation;
    return platform::Boot(board, module, options);
  }
};

const PreparedDefaultBoard& DefaultBoard() {
  static const PreparedDefaultBoard board;
  return board;
}

const platform::BootReport& DefaultReport() {
  static const platform::BootReport report = DefaultBoard().Boot();
  return report;
}

void ReportOfAPreparedBoot(benchmark::State& state) {
  const PreparedDefaultBoard& board = DefaultBoard();
  for (auto _ : state) benchmark::DoNotOptimize(board.Boot());
}
BENCHMARK(ReportOfAPreparedBoot)->Unit(benchmark::kMicrosecond);

void ReportAsPage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReportToHtml(DefaultReport()));
}
BENCHMARK(ReportAsPage)->Unit(benchmark::kMicrosecond);

void ReportAsText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReportToText(DefaultReport()));
}
BENCHMARK(ReportAsText)->Unit(benchmark::kMicrosecond);

// As `peisim boot --format json` prints it.
void ReportAsJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReportToJsonText(DefaultReport()));
}
BENCHMARK(ReportAsJson)->Unit(benchmark::kMicrosecond);

}  // namespace
