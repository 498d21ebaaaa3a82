#include "module/policy/trace_hub_memory_size.h"

#include <bit>

#include "module/debug/trace_hub.h"

namespace {

constexpr uint32_t TraceBufferSizes[] = {0, 0x100000, 0x800000, 0x4000000, 0x8000000, 0x10000000, 0x20000000};
constexpr uint8_t TraceBufferSizeCount = sizeof(TraceBufferSizes) / sizeof(TraceBufferSizes[0]);

// The largest buffer the trace hubs can address; a request beyond it falls back to a 16 MiB
// buffer, which still holds a useful trace.
constexpr uint32_t TraceBufferLimit = 0x20000000;
constexpr uint32_t TraceBufferFallback = 0x1000000;

constexpr bool ValidIndex(uint8_t index) { return index < TraceBufferSizeCount; }

}  // namespace

uint32_t TraceHubMemorySize(uint8_t debugEnable, uint8_t mode0, uint8_t sizeA0, uint8_t sizeB0, uint8_t mode1,
                            uint8_t sizeA1, uint8_t sizeB1) {
  if (!ValidIndex(sizeA0) || !ValidIndex(sizeB0) || !ValidIndex(sizeA1) || !ValidIndex(sizeB1)) return 0;
  if (debugEnable == 0) return 0;

  // While the ME holds tracing only hub 0's first buffer is the host's to size; hub 1 is then left
  // to TraceHubActive, which reports nothing in use under the lock.
  if (TraceHubLockedByMe() != FALSE) {
    sizeB0 = 0;
    mode1 = 0;
  }

  uint32_t size = 0;
  if (mode0 != 0 || TraceHubActive(0) != FALSE) {
    size = TraceBufferSizes[sizeA0] + TraceBufferSizes[sizeB0];
    if (size > TraceBufferLimit) size = TraceBufferFallback;
  }
  if (size < TraceBufferLimit && (mode1 != 0 || TraceHubActive(1) != FALSE)) {
    const uint32_t total = TraceBufferSizes[sizeA1] + TraceBufferSizes[sizeB1] + size;
    size = total > TraceBufferLimit ? size + TraceBufferFallback : total;
  }
  return size == 0 ? 0 : std::bit_ceil(size);
}
