// Hand-off block layouts.
#pragma once

#include "module/pi/efi_types.h"

// Lays out the records of the hand-off block list, which carries boot state from one phase to the
// next. Every record opens with the generic header; a reader uses HobType to choose the full
// layout and adds HobLength to reach the next record, until the end-of-list type.
inline constexpr uint16_t EFI_HOB_TYPE_HANDOFF = 0x0001;
inline constexpr uint16_t EFI_HOB_TYPE_MEMORY_ALLOCATION = 0x0002;
inline constexpr uint16_t EFI_HOB_TYPE_RESOURCE_DESCRIPTOR = 0x0003;
inline constexpr uint16_t EFI_HOB_TYPE_GUID_EXTENSION = 0x0004;
inline constexpr uint16_t EFI_HOB_TYPE_FV = 0x0005;
inline constexpr uint16_t EFI_HOB_TYPE_END_OF_HOB_LIST = 0xFFFF;

struct EFI_HOB_GENERIC_HEADER {
  uint16_t HobType;
  // Counts the whole record, this header included, so 16 bits cap a record below 64 KiB.
  uint16_t HobLength;
  uint32_t Reserved;
};

// The payload follows directly at byte 24: 8 bytes of header plus 16 of GUID.
struct EFI_HOB_GUID_TYPE {
  EFI_HOB_GENERIC_HEADER Header;
  EFI_GUID Name;
};
static_assert(sizeof(EFI_HOB_GUID_TYPE) == 24);

// Phase hand-off information table: the first HOB of every list.
struct EFI_HOB_HANDOFF_INFO_TABLE {
  EFI_HOB_GENERIC_HEADER Header;
  uint32_t Version;
  EFI_BOOT_MODE BootMode;
  // Addresses stay 64 bits wide although pointers here have 32, so turning one into a pointer
  // drops its upper half.
  EFI_PHYSICAL_ADDRESS EfiMemoryTop;
  EFI_PHYSICAL_ADDRESS EfiMemoryBottom;
  EFI_PHYSICAL_ADDRESS EfiFreeMemoryTop;
  EFI_PHYSICAL_ADDRESS EfiFreeMemoryBottom;
  EFI_PHYSICAL_ADDRESS EfiEndOfHobList;
};
static_assert(sizeof(EFI_HOB_HANDOFF_INFO_TABLE) == 56);

inline constexpr uint32_t EFI_RESOURCE_SYSTEM_MEMORY = 0;
inline constexpr uint32_t EFI_RESOURCE_MEMORY_MAPPED_IO = 1;
inline constexpr uint32_t EFI_RESOURCE_MEMORY_RESERVED = 5;

// Attributes are single bits to be ORed together, unlike the resource types above, which are plain
// values.
inline constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_PRESENT = 0x001;
inline constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_INITIALIZED = 0x002;
inline constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_UNCACHEABLE = 0x400;

struct EFI_HOB_RESOURCE_DESCRIPTOR {
  EFI_HOB_GENERIC_HEADER Header;
  EFI_GUID Owner;
  uint32_t ResourceType;
  uint32_t ResourceAttribute;
  EFI_PHYSICAL_ADDRESS PhysicalStart;
  uint64_t ResourceLength;
};
static_assert(sizeof(EFI_HOB_RESOURCE_DESCRIPTOR) == 48);
// 8 + 16 + 4 + 4 puts this 64-bit field at 32, a multiple of eight, so no padding arises.
static_assert(offsetof(EFI_HOB_RESOURCE_DESCRIPTOR, PhysicalStart) == 32);

// Offset of the data of a GUID-extension HOB.
inline constexpr UINTN GuidHobDataOffset = sizeof(EFI_HOB_GUID_TYPE);
// Largest data size whose HOB length still fits the 16-bit length field.
inline constexpr UINTN GuidHobMaxDataSize = 0xFFFF - GuidHobDataOffset;
