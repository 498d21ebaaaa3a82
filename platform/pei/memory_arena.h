// Permanent memory as the PEI core hands it out: the HOB list region at the bottom, pool growing
// up from it, pages growing down from the top. Nothing is handed out twice: freed pages stay
// unused and are overwritten with a poison byte, so a module that keeps using them is caught.
// With guards on, every allocation is followed by a red zone of a known pattern (GuardBytes after
// a pool buffer's last byte, a whole page after a run of pages, which keeps later runs page
// aligned); a write past the end of an allocation changes it, and GuardBreaches names it.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/efi_types.h"

namespace platform {

class MemoryArena {
 public:
  static constexpr uint32_t PageSize = 0x1000;
  static constexpr uint32_t PoolAlignment = 8;
  // New pool and pages hold this byte: their content is undefined, and a caller that relies on
  // zeros shows up.
  static constexpr uint8_t NewMemoryFill = 0xAF;
  static constexpr uint8_t FreedPageFill = 0xDF;
  static constexpr uint8_t GuardFill = 0xFD;
  static constexpr uint32_t GuardBytes = 16;

  // size and reservedBottom are rounded up to whole pages; throws std::bad_alloc when the host
  // has no memory.
  MemoryArena(uint32_t size, uint32_t reservedBottom, uint32_t poolLimit, bool guards = false);
  ~MemoryArena();
  MemoryArena(const MemoryArena&) = delete;
  MemoryArena& operator=(const MemoryArena&) = delete;

  // EFI_INVALID_PARAMETER for a memory type pages may not have, 0 pages or a null result;
  // EFI_OUT_OF_RESOURCES when the free range is too small.
  EFI_STATUS AllocatePages(uint32_t memoryType, uint32_t pages, EFI_PHYSICAL_ADDRESS* address);
  // EFI_INVALID_PARAMETER for a null result; EFI_OUT_OF_RESOURCES above the pool limit or when
  // the free range is too small. A request of 0 bytes gets an address of its own.
  EFI_STATUS AllocatePool(uint32_t size, void** buffer);
  // EFI_INVALID_PARAMETER for an address that is not page aligned or 0 pages; EFI_NOT_FOUND when
  // any of the pages was not handed out by AllocatePages or is already free.
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS address, uint32_t pages);

  enum class PageState : uint8_t { Unused, Allocated, Freed };
  PageState StateOf(uintptr_t address) const;

  // A red zone behind an allocation, and the first of its bytes that no longer holds GuardFill.
  enum class AllocationKind : uint8_t { Pool, Pages };
  struct GuardBreach {
    AllocationKind kind = AllocationKind::Pool;
    uintptr_t address = 0;   // of the allocation
    uint32_t size = 0;       // bytes asked for
    uint32_t firstOffset = 0;  // from the allocation's start: the first changed guard byte
    uint32_t changedBytes = 0;
  };
  bool Guarded() const { return guards_; }
  // Every red zone checked as it is now; empty without guards.
  std::vector<GuardBreach> GuardBreaches() const;

  uint8_t* Base() const { return base_; }
  uint32_t Size() const { return size_; }
  uintptr_t Bottom() const { return reinterpret_cast<uintptr_t>(base_); }
  uintptr_t Top() const { return Bottom() + size_; }
  uintptr_t FreeBottom() const { return Bottom() + poolOffset_; }
  uintptr_t FreeTop() const { return Bottom() + pageOffset_; }

 private:
  uint8_t* base_ = nullptr;
  uint32_t size_ = 0;
  uint32_t poolLimit_ = 0;
  uint32_t poolOffset_ = 0;  // first free byte above the pool
  uint32_t pageOffset_ = 0;  // lowest page handed out
  std::vector<PageState> pages_;
  struct Guard {
    AllocationKind kind;
    uint32_t offset;  // of the allocation in the arena
    uint32_t size;
    uint32_t guardLength;
  };
  bool guards_ = false;
  std::vector<Guard> guardList_;
};

// Memory types that AllocatePages accepts (the PI list: loader, runtime and boot-services code
// and data, ACPI reclaim and NVS, reserved).
bool IsPageMemoryType(uint32_t memoryType);

}  // namespace platform
