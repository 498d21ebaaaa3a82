// SmramDescriptorHob: the SMM set-up module's GUID HOB describing SMRAM, published before this
// module runs. Its data is a 32-bit descriptor count, 4 bytes of padding that align the
// descriptors, then one PI SMRAM descriptor per region.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"
#include "module/pi/hob.h"

struct SmramDescriptor {
  uint64_t PhysicalStart;
  uint64_t CpuStart;  // where the processor sees the region
  uint64_t PhysicalSize;
  uint64_t RegionState;
};
static_assert(offsetof(SmramDescriptor, CpuStart) == 0x08);
static_assert(offsetof(SmramDescriptor, PhysicalSize) == 0x10);
static_assert(offsetof(SmramDescriptor, RegionState) == 0x18);
static_assert(sizeof(SmramDescriptor) == 32);

// Offsets within the HOB's data (after its GUID-extension header).
inline constexpr UINTN SmramHobCountOffset = 0;
inline constexpr UINTN SmramHobDescriptorsOffset = 8;

// Region states.
inline constexpr uint64_t SmramOpen = 0x01;
inline constexpr uint64_t SmramClosed = 0x02;
inline constexpr uint64_t SmramLocked = 0x04;
inline constexpr uint64_t SmramCacheable = 0x08;
inline constexpr uint64_t SmramAllocated = 0x10;

// As many descriptors as one GUID HOB holds after the count and its padding, with the HOB's length
// a multiple of 8 within its 16-bit field.
inline constexpr UINTN MaxSmramDescriptors =
    (0xFFF8 - sizeof(EFI_HOB_GUID_TYPE) - SmramHobDescriptorsOffset) / sizeof(SmramDescriptor);
