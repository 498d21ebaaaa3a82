// The size of the one physically contiguous buffer that both trace hubs share, from their buffer
// settings. The policy update reserves a buffer of this size; the end-of-PEI set-up makes the same
// size uncacheable at the buffer's base, so both must agree on the rule.
#pragma once

#include "module/pi/efi_types.h"

// Each hub has two buffers whose sizes are indices into a seven-entry table (0 = none, 1 MiB,
// 8 MiB, 64 MiB, 128 MiB, 256 MiB, 512 MiB); an index of 7 or more means no buffer at all. A hub
// whose mode is 0 still counts when it reports itself in use. The result is 0 or a power of two,
// so that the buffer can be covered by one naturally aligned MTRR.
[[nodiscard]] uint32_t TraceHubMemorySize(uint8_t debugEnable, uint8_t mode0, uint8_t sizeA0, uint8_t sizeB0,
                                          uint8_t mode1, uint8_t sizeA1, uint8_t sizeB1);
