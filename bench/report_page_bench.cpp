// The printers of a default boot's report: the page against the text and the JSON, so that the
// page (with its PNG and its SVG) is seen to cost no more than a boot does.
#include <benchmark/benchmark.h>

#include "platform/board/default_board.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/html/report_html.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tools/peisim/module_map.h"

namespace {

const platform::BootReport& DefaultReport() {
  static const platform::BootReport report = platform::Boot(platform::DefaultBoard(), peisim::LinkedModuleImage());
  return report;
}

void ReportAsPage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReportToHtml(DefaultReport()));
}
BENCHMARK(ReportAsPage)->Unit(benchmark::kMicrosecond);

void ReportAsText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReportToText(DefaultReport()));
}
BENCHMARK(ReportAsText)->Unit(benchmark::kMicrosecond);

void ReportAsJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReportToJson(DefaultReport()).dump(2));
}
BENCHMARK(ReportAsJson)->Unit(benchmark::kMicrosecond);

}  // namespace
