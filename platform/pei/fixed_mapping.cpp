#include "platform/pei/fixed_mapping.h"

#include <sys/mman.h>

#include <new>

namespace platform {

namespace {

void* MapAtPreferred(uintptr_t preferred, uint32_t size, int flags, int file) {
  // No swap is reserved: the kernel backs a page when it is first touched, so a board's hundreds
  // of MiB cost only what the boot writes.
  flags |= MAP_PRIVATE | MAP_NORESERVE;
  void* block = mmap(reinterpret_cast<void*>(preferred), size, PROT_READ | PROT_WRITE, flags | MAP_FIXED_NOREPLACE, file, 0);
  if (block != MAP_FAILED && reinterpret_cast<uintptr_t>(block) == preferred) return block;
  // Kernels without MAP_FIXED_NOREPLACE take the address as a hint and may map elsewhere.
  if (block != MAP_FAILED) munmap(block, size);
  block = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, file, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

}  // namespace

void* MapBoardMemory(uintptr_t preferred, uint32_t size) { return MapAtPreferred(preferred, size, MAP_ANONYMOUS, -1); }

void* MapBoardFileCopy(uintptr_t preferred, uint32_t size, int file) { return MapAtPreferred(preferred, size, 0, file); }

}  // namespace platform
