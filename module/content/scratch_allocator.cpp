/*
 * A bump allocator: each granted request moves Used past its padding and block, while a refused
 * one leaves it unchanged.
 */
#include "module/content/scratch_allocator.h"

namespace {

constexpr UINTN ScratchAlignment = 16;

}  // namespace

void InitScratchAllocator(ScratchAllocator* allocator, void* base, UINTN size) {
  allocator->Base = static_cast<uint8_t*>(base);
  allocator->Size = size;
  allocator->Used = 0;
}

void* ScratchAllocate(ScratchAllocator* allocator, UINTN size) {
  // The padding is counted from the address, not the offset: the caller's scratch need not be
  // aligned itself.
  const uintptr_t next = reinterpret_cast<uintptr_t>(allocator->Base) + allocator->Used;
  // An address ending in 0x8 needs 8 bytes; the outer modulo turns 16 into 0 for an aligned one.
  const UINTN padding = static_cast<UINTN>((ScratchAlignment - next % ScratchAlignment) % ScratchAlignment);
  const UINTN left = allocator->Size - allocator->Used;
  // Padding is tested first so that left - padding cannot wrap, and no sum is formed that a huge
  // size could overflow.
  if (padding > left || size > left - padding) return nullptr;
  allocator->Used += padding + size;
  return reinterpret_cast<void*>(next + padding);
}

bool ScratchOwns(const ScratchAllocator* allocator, const void* block) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  const uintptr_t base = reinterpret_cast<uintptr_t>(allocator->Base);
  return address >= base && address - base < allocator->Size;
}
