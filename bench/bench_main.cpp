// The benchmarks' main: the program starts again in the address space an image boot needs
// (platform/image/device_windows.h), so that the image's boot is measured beside the host build's
// in one run, then runs the benchmarks as Google Benchmark's own main would.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/image/device_windows.h"

int main(int argc, char** argv) {
  if (const char* why = platform::RunWithDeviceWindowsOutsideProcess(argv)) {
    std::fprintf(stderr, "peisim_bench: %s\n", why);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
