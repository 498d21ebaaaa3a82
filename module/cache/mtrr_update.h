// The window in which MTRRs may change: interrupts off, caches disabled and flushed, global pages
// and the TLB flushed, MTRRs disabled; and its end, which restores what was there before.
#pragma once

#include <cstdint>

struct CacheControlState {
  uint32_t Cr4;
  uint8_t InterruptState;  // 1 when interrupts were enabled
};

void BeginMtrrUpdate(CacheControlState* state);
void EndMtrrUpdate(const CacheControlState* state);
// Turns the MTRRs and the fixed ranges on before the window closes.
void EndMtrrUpdateAndEnable(const CacheControlState* state);
