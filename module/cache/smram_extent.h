// Where SMRAM lies, from the SMRAM descriptor HOB that the SMM set-up publishes: everything from
// its end up to 4 GiB is MMIO and stolen memory that must not be cached.
#pragma once

#include "module/pi/efi_types.h"

// The HOB's data: a 32-bit descriptor count, 4 bytes of padding, then 32-byte descriptors
// (physical start, processor start, size, state; 64 bits each).
inline constexpr UINTN SmramDescriptorCountOffset = 0x18;
inline constexpr UINTN SmramDescriptorsOffset = 0x20;
inline constexpr UINTN SmramDescriptorSize = 32;
inline constexpr UINTN SmramPhysicalStartOffset = 0x00;
inline constexpr UINTN SmramProcessorStartOffset = 0x08;
inline constexpr UINTN SmramRegionSizeOffset = 0x10;

struct SmramExtent {
  uint64_t LowestStart;  // lowest processor start of the descriptors counted; 0 when none
  uint64_t TotalSize;    // their sizes added up, saturating at 2^64 - 1
};

// Walks the HOB list to the first SMRAM descriptor HOB and adds up the descriptors that lie above
// the first megabyte (the legacy SMRAM window there is not part of the top of memory). A count
// that claims more descriptors than the HOB's length holds is cut to what the HOB holds, so the
// walk never reads the HOBs that follow. No HOB, or none counted, gives {0, 0}.
// *hobListStatus: the PEI core's answer to the HOB-list request.
SmramExtent ReadSmramExtent(EFI_STATUS* hobListStatus);
