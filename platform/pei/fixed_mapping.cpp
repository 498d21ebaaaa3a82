#include "platform/pei/fixed_mapping.h"

#include <sys/mman.h>

#include <new>

namespace platform {

void* MapBoardMemory(uintptr_t preferred, uint32_t size) {
  // No swap is reserved: the kernel backs a page when it is first touched, so a board's hundreds
  // of MiB cost only what the boot writes.
  constexpr int Flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  void* block = mmap(reinterpret_cast<void*>(preferred), size, PROT_READ | PROT_WRITE, Flags | MAP_FIXED_NOREPLACE, -1, 0);
  if (block != MAP_FAILED && reinterpret_cast<uintptr_t>(block) == preferred) return block;
  // Kernels without MAP_FIXED_NOREPLACE take the address as a hint and may map elsewhere.
  if (block != MAP_FAILED) munmap(block, size);
  block = mmap(nullptr, size, PROT_READ | PROT_WRITE, Flags, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

}  // namespace platform
