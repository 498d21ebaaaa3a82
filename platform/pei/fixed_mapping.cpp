#include "platform/pei/fixed_mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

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

// No swap is reserved: the kernel backs a page when it is first touched, so a board's hundreds of
// MiB cost only what the boot writes.
constexpr int BoardMappingFlags = MAP_PRIVATE | MAP_NORESERVE;

// The addresses a mapping is tried at, in order, before it goes wherever the kernel puts it.
std::vector<uintptr_t> PlacesFor(uintptr_t preferred) {
  std::vector<uintptr_t> places{preferred};
  if (preferred <= UINTPTR_MAX - AboveProgramShift) places.push_back(preferred + AboveProgramShift);
  return places;
}

void* MapAnywhere(uint32_t size, int flags, int file) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, file, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

// Board memory a thread gave back, still mapped, every page zero.
struct IdleBlock {
  uintptr_t address;
  uint32_t size;
};

// Blocks larger than a default board's memory are unmapped when given back: kept, they would hold
// address space an IA-32 process may need for other things.
constexpr uint32_t LargestKeptBlock = 0x10000000;
constexpr size_t MostKeptBlocks = 4;

class IdleBoardMemory {
 public:
  IdleBoardMemory() = default;
  IdleBoardMemory(const IdleBoardMemory&) = delete;
  IdleBoardMemory& operator=(const IdleBoardMemory&) = delete;
  void Release() {
    const std::lock_guard lock(mutex_);
    for (const IdleBlock& block : blocks_) munmap(reinterpret_cast<void*>(block.address), block.size);
    blocks_.clear();
  }

  // Where only idle blocks stand in the way, a fresh process would have found the place free.
  bool ReleaseAt(uintptr_t address, uint32_t size) {
    const std::lock_guard lock(mutex_);
    return ReleaseOverlapping(address, size);
  }

  void* Take(uintptr_t preferred, uint32_t size) {
    const std::lock_guard lock(mutex_);
    const int flags = MAP_ANONYMOUS | BoardMappingFlags;
    for (const uintptr_t place : PlacesFor(preferred)) {
      const auto idle = std::find_if(blocks_.begin(), blocks_.end(),
                                     [&](const IdleBlock& block) { return block.address == place && block.size == size; });
      if (idle != blocks_.end()) {
        blocks_.erase(idle);
        return reinterpret_cast<void*>(place);
      }
      if (void* block = MapExactly(place, size, flags, -1)) return block;
      // Where only idle blocks stand in the way, a fresh mapping would have found the place free.
      if (ReleaseOverlapping(place, size))
        if (void* block = MapExactly(place, size, flags, -1)) return block;
    }
    return MapAnywhere(size, flags, -1);
  }

  void GiveBack(void* block, uint32_t size) {
    const std::lock_guard lock(mutex_);
    const auto address = reinterpret_cast<uintptr_t>(block);
    if (size > LargestKeptBlock || blocks_.size() >= MostKeptBlocks || mprotect(block, size, PROT_READ | PROT_WRITE) != 0 ||
        !ZeroTouchedPages(address, size)) {
      munmap(block, size);
      return;
    }
    blocks_.push_back({address, size});
  }

 private:
  bool ReleaseOverlapping(uintptr_t address, uint32_t size) {
    const uint64_t end = uint64_t{address} + size;
    bool released = false;
    std::erase_if(blocks_, [&](const IdleBlock& block) {
      if (block.address >= end || uint64_t{block.address} + block.size <= address) return false;
      munmap(reinterpret_cast<void*>(block.address), block.size);
      released = true;
      return true;
    });
    return released;
  }

  // Whether none of eight pages' mincore bytes has the resident bit.
  static bool NoneResident(const unsigned char* bytes) {
    uint64_t eight;
    std::memcpy(&eight, bytes, sizeof(eight));
    return (eight & 0x0101010101010101) == 0;
  }

  // The pages the kernel has backed are the ones the boot touched; every other page still reads
  // zero.
  bool ZeroTouchedPages(uintptr_t address, uint32_t size) {
    const auto pageSize = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = (uint64_t{size} + pageSize - 1) / pageSize;
    residency_.resize(pages);
    if (mincore(reinterpret_cast<void*>(address), size, residency_.data()) != 0) return false;
    for (size_t page = 0; page < pages;) {
      // Most pages of a large board memory were never touched: their bytes go eight at a time.
      if (page + 8 <= pages && NoneResident(&residency_[page])) {
        page += 8;
        continue;
      }
      if ((residency_[page] & 1) == 0) {
        ++page;
        continue;
      }
      const size_t first = page;
      while (page < pages && (residency_[page] & 1) != 0) ++page;
      const uint64_t end = std::min<uint64_t>(uint64_t{page} * pageSize, size);
      std::memset(reinterpret_cast<void*>(address + first * pageSize), 0, static_cast<size_t>(end - first * pageSize));
    }
    return true;
  }

  std::mutex mutex_;
  std::vector<IdleBlock> blocks_;
  std::vector<unsigned char> residency_;
};

// One for the process, not one per thread: an idle block holds its place against every mapping,
// so a thread that kept it to itself would push another thread's boot to another address.
// Never destroyed: a boot that ends while the process exits still gives its memory back.
IdleBoardMemory& IdleOfTheProcess() {
  static IdleBoardMemory& idle = *new IdleBoardMemory;
  return idle;
}

void* MapAtPreferred(uintptr_t preferred, uint32_t size, int flags, int file) {
  flags |= BoardMappingFlags;
  for (const uintptr_t place : PlacesFor(preferred)) {
    if (void* block = MapExactly(place, size, flags, file)) return block;
    if (IdleOfTheProcess().ReleaseAt(place, size))
      if (void* block = MapExactly(place, size, flags, file)) return block;
  }
  return MapAnywhere(size, flags, file);
}

}  // namespace

void* MapBoardMemory(uintptr_t preferred, uint32_t size) { return MapAtPreferred(preferred, size, MAP_ANONYMOUS, -1); }

void* MapBoardFileCopy(uintptr_t preferred, uint32_t size, int file) { return MapAtPreferred(preferred, size, 0, file); }

void* TakeBoardMemory(uintptr_t preferred, uint32_t size) { return IdleOfTheProcess().Take(preferred, size); }

void GiveBackBoardMemory(void* block, uint32_t size) { IdleOfTheProcess().GiveBack(block, size); }

void ReleaseIdleBoardMemory() { IdleOfTheProcess().Release(); }

}  // namespace platform
