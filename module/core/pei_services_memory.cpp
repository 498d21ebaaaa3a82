// Pool and pages on top of the PEI core's allocation services.
#include "module/core/pei_services.h"

namespace {

constexpr UINTN PageSize = 0x1000;

constexpr UINTN PagesFor(UINTN bytes) { return (bytes + PageSize - 1) / PageSize; }

void* AsPointer(EFI_PHYSICAL_ADDRESS address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

}  // namespace

void* AllocateDataPages(UINTN pages) {
  if (pages == 0) return nullptr;
  EFI_PHYSICAL_ADDRESS address = 0;
  return EFI_ERROR(AllocatePages(EfiBootServicesData, pages, &address)) ? nullptr : AsPointer(address);
}

void* AllocateAlignedReservedPages(UINTN pages, UINTN alignment) {
  if (pages == 0) return nullptr;
  EFI_PHYSICAL_ADDRESS address = 0;
  if (alignment <= PageSize)
    return EFI_ERROR(AllocatePages(EfiReservedMemoryType, pages, &address)) ? nullptr : AsPointer(address);

  // Over-allocate by the alignment, then give back the pages on either side of the aligned run,
  // so that only the run stays taken.
  const UINTN taken = pages + PagesFor(alignment);
  if (EFI_ERROR(AllocatePages(EfiReservedMemoryType, taken, &address))) return nullptr;
  const uint32_t start = static_cast<uint32_t>(address);
  const uint32_t aligned = (start + alignment - 1) & ~(alignment - 1);
  const UINTN head = PagesFor(aligned - start);
  if (head > 0) (void)FreePages(start, head);
  const UINTN tail = taken - pages - head;
  if (tail > 0) (void)FreePages(aligned + pages * PageSize, tail);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(aligned));
}

void* AllocateZeroedPool(UINTN size) {
  void* buffer = AllocatePool(size);
  return buffer == nullptr ? nullptr : ZeroBytes(buffer, size);
}
