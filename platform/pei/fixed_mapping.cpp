#include "platform/pei/fixed_mapping.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {

namespace {

// Where a mapping goes that does not fit at its preferred address (a board memory large enough to
// reach the program, loaded from 0x56555000 with up to some MiB of randomisation and its heap
// behind it): as far above as the program's range is wide, below the shared libraries near
// 0xF7000000. A fixed place, so that such a board too reports the same addresses in every process.
constexpr uintptr_t AboveProgramShift = 0x20000000;

void* MapExactly(uintptr_t address, uint32_t size, int flags, int file) {
  void* block = mmap(reinterpret_cast<void*>(address), size, PROT_READ | PROT_WRITE, flags | MAP_FIXED_NOREPLACE, file, 0);
  if (block != MAP_FAILED && reinterpret_cast<uintptr_t>(block) == address) return block;
  // Kernels without MAP_FIXED_NOREPLACE take the address as a hint and may map elsewhere.
  if (block != MAP_FAILED) munmap(block, size);
  return nullptr;
}

void* MapAtPreferred(uintptr_t preferred, uint32_t size, int flags, int file) {
  // No swap is reserved: the kernel backs a page when it is first touched, so a board's hundreds
  // of MiB cost only what the boot writes.
  flags |= MAP_PRIVATE | MAP_NORESERVE;
  if (void* block = MapExactly(preferred, size, flags, file)) return block;
  if (preferred <= UINTPTR_MAX - AboveProgramShift)
    if (void* block = MapExactly(preferred + AboveProgramShift, size, flags, file)) return block;
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, file, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

}  // namespace

void* MapBoardMemory(uintptr_t preferred, uint32_t size) { return MapAtPreferred(preferred, size, MAP_ANONYMOUS, -1); }

void* MapBoardFileCopy(uintptr_t preferred, uint32_t size, int file) { return MapAtPreferred(preferred, size, 0, file); }

}  // namespace platform
