#include "platform/pei/memory_arena.h"

#include <sys/mman.h>

#include "platform/pei/fixed_mapping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace platform {

namespace {

// 0x1001 bytes become 0x2000, while an exact multiple stays as it is.
constexpr uint32_t RoundUpToPage(uint64_t bytes) {
  return static_cast<uint32_t>((bytes + MemoryArena::PageSize - 1) & ~uint64_t{MemoryArena::PageSize - 1});
}

constexpr std::array<uint32_t, 9> PageMemoryTypes = {
    0,   // EfiReservedMemoryType
    1,   // EfiLoaderCode
    2,   // EfiLoaderData
    3,   // EfiBootServicesCode
    4,   // EfiBootServicesData
    5,   // EfiRuntimeServicesCode
    6,   // EfiRuntimeServicesData
    9,   // EfiACPIReclaimMemory
    10,  // EfiACPIMemoryNVS
};

}  // namespace

bool IsPageMemoryType(uint32_t memoryType) {
  return std::find(PageMemoryTypes.begin(), PageMemoryTypes.end(), memoryType) != PageMemoryTypes.end();
}

MemoryArena::MemoryArena(uint32_t size, uint32_t reservedBottom, uint32_t poolLimit, bool guards)
    : size_(RoundUpToPage(size)), poolLimit_(poolLimit), guards_(guards) {
  poolOffset_ = std::min(RoundUpToPage(reservedBottom), size_);
  pageOffset_ = size_;
  pages_.assign(size_ / PageSize, PageState::Unused);
  void* block = TakeBoardMemory(PreferredPermanentMemoryBase, size_);
  base_ = static_cast<uint8_t*>(block);
}

MemoryArena::~MemoryArena() { GiveBackBoardMemory(base_, size_); }

EFI_STATUS MemoryArena::AllocatePages(uint32_t memoryType, uint32_t pages, EFI_PHYSICAL_ADDRESS* address) {
  if (address == nullptr || pages == 0 || !IsPageMemoryType(memoryType)) return EFI_INVALID_PARAMETER;
  const uint64_t bytes = uint64_t{pages} * PageSize;
  const uint32_t guard = guards_ ? PageSize : 0;
  if (bytes + guard > pageOffset_ - poolOffset_) return EFI_OUT_OF_RESOURCES;

  if (guard != 0) {
    // Pages grow down, so the guard is taken first to end up above the run: from pageOffset_
    // 0x10000, two pages put the guard at 0xF000 and the run at 0xD000. The guard page stays
    // Unused in pages_, so FreePages refuses a range that reaches into it.
    pageOffset_ -= guard;
    std::memset(base_ + pageOffset_, GuardFill, guard);
  }
  pageOffset_ -= static_cast<uint32_t>(bytes);
  std::memset(base_ + pageOffset_, NewMemoryFill, bytes);
  if (guard != 0) guardList_.push_back({AllocationKind::Pages, pageOffset_, static_cast<uint32_t>(bytes), guard});
  std::fill_n(pages_.begin() + pageOffset_ / PageSize, pages, PageState::Allocated);
  *address = Bottom() + pageOffset_;
  return EFI_SUCCESS;
}

EFI_STATUS MemoryArena::AllocatePool(uint32_t size, void** buffer) {
  if (buffer == nullptr) return EFI_INVALID_PARAMETER;
  if (size > poolLimit_) return EFI_OUT_OF_RESOURCES;
  // A zero-byte request still advances, so that no two requests share an address.
  // The red zone starts at the first byte past the request, so even the alignment slack is guarded.
  const uint32_t guarded = guards_ ? size + GuardBytes : size;
  // With guards, 10 bytes become 26 and then 32, leaving a red zone of 22; without them, 10 bytes
  // take 16.
  const uint32_t taken = std::max<uint32_t>(PoolAlignment, (guarded + PoolAlignment - 1) & ~(PoolAlignment - 1));
  if (taken > pageOffset_ - poolOffset_) return EFI_OUT_OF_RESOURCES;

  std::memset(base_ + poolOffset_, NewMemoryFill, taken);
  if (guards_) {
    std::memset(base_ + poolOffset_ + size, GuardFill, taken - size);
    guardList_.push_back({AllocationKind::Pool, poolOffset_, size, taken - size});
  }
  *buffer = base_ + poolOffset_;
  poolOffset_ += taken;
  return EFI_SUCCESS;
}

EFI_STATUS MemoryArena::FreePages(EFI_PHYSICAL_ADDRESS address, uint32_t pages) {
  if (pages == 0 || (address & (PageSize - 1)) != 0) return EFI_INVALID_PARAMETER;
  if (address < Bottom() || address + uint64_t{pages} * PageSize > Top()) return EFI_NOT_FOUND;
  const uint32_t first = static_cast<uint32_t>(address - Bottom()) / PageSize;
  // The whole range is checked before anything changes, so a run with one page that is not
  // Allocated is refused intact.
  for (uint32_t page = first; page < first + pages; ++page)
    if (pages_[page] != PageState::Allocated) return EFI_NOT_FOUND;

  std::fill_n(pages_.begin() + first, pages, PageState::Freed);
  std::memset(base_ + first * PageSize, FreedPageFill, uint64_t{pages} * PageSize);
  return EFI_SUCCESS;
}

// Pool, reserved and guard pages are reported as Unused too, since pages_ follows AllocatePages
// and FreePages alone.
MemoryArena::PageState MemoryArena::StateOf(uintptr_t address) const {
  if (address < Bottom() || address >= Top()) return PageState::Unused;
  return pages_[(address - Bottom()) / PageSize];
}

std::vector<MemoryArena::GuardBreach> MemoryArena::GuardBreaches() const {
  std::vector<GuardBreach> breaches;
  for (const Guard& guard : guardList_) {
    const uint8_t* zone = base_ + guard.offset + guard.size;
    const uint8_t* const end = zone + guard.guardLength;
    const uint8_t* first = std::find_if(zone, end, [](uint8_t b) { return b != GuardFill; });
    if (first == end) continue;
    // Counts differing bytes, not the span they cover; a stray write of GuardFill itself leaves no
    // trace.
    const auto changed = static_cast<uint32_t>(std::count_if(first, end, [](uint8_t b) { return b != GuardFill; }));
    breaches.push_back({guard.kind, Bottom() + guard.offset, guard.size,
                        static_cast<uint32_t>(first - (base_ + guard.offset)), changed});
  }
  return breaches;
}

}  // namespace platform
