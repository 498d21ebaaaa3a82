// The LZMA decoder's working memory out of the caller's scratch area: handed out front to back and
// never given back, because a decode is short and the whole area is the caller's to reuse after it.
#pragma once

#include "module/pi/efi_types.h"

struct ScratchAllocator {
  uint8_t* Base;
  UINTN Size;
  UINTN Used;
};

void InitScratchAllocator(ScratchAllocator* allocator, void* base, UINTN size);
// Null when fewer than size bytes remain. Every block starts on a 16-byte boundary, the alignment
// that the decoder's state (64-bit counters among it) expects of an allocator.
void* ScratchAllocate(ScratchAllocator* allocator, UINTN size);
// Whether the block lies in the scratch area, so that its release is a no-op.
bool ScratchOwns(const ScratchAllocator* allocator, const void* block);
