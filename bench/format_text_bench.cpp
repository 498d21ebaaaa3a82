// Cost of formatting debug text: every POST code and policy line goes through FormatText, and a
// boot prints a few hundred of them.
#include <benchmark/benchmark.h>

#include "module/debug/debug_print.h"
#include "module/debug/format_text.h"
#include "module/pi/efi_types.h"

namespace {

const EFI_GUID BenchGuid = MakeGuid("0FD5C346-8260-4067-9469-CF9168A34290");

void FormatTextPostCodeLine(benchmark::State& state) {
  char text[DebugTextSize];
  uint32_t value = 0x9600;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatTextArgs(text, sizeof text, "POSTCODE=<%08x>\n", value));
    benchmark::ClobberMemory();
    ++value;
  }
}
BENCHMARK(FormatTextPostCodeLine);

void FormatTextManyDirectives(benchmark::State& state) {
  char text[DebugTextSize];
  const char16_t name[] = u"PchSetup";
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatTextArgs(
        text, sizeof text, "%a: %s %g size %,d at %p status %r, mask %016lX, %-8a|%5d|%+d|%.3a\n", "Variable", name,
        &BenchGuid, 1234567, 0xFE001024u, 0x8000000Eu, 0x0123456789ABCDEFull, "tail", 42, -7, "abcdef"));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FormatTextManyDirectives);

}  // namespace
