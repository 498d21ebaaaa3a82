// Where SMRAM lies, from the SMRAM descriptor HOB that the SMM set-up publishes: everything from
// its end up to 4 GiB is MMIO and stolen memory that must not be cached.
#pragma once

#include <cstddef>

#include "module/pi/efi_types.h"
#include "module/pi/hob.h"
#include "module/pi/smram_descriptor_hob.h"

// Offsets from the start of the HOB, as the walk reads them.
inline constexpr UINTN SmramDescriptorCountOffset = GuidHobDataOffset + SmramHobCountOffset;
inline constexpr UINTN SmramDescriptorsOffset = GuidHobDataOffset + SmramHobDescriptorsOffset;
inline constexpr UINTN SmramDescriptorSize = sizeof(SmramDescriptor);
inline constexpr UINTN SmramPhysicalStartOffset = offsetof(SmramDescriptor, PhysicalStart);
inline constexpr UINTN SmramProcessorStartOffset = offsetof(SmramDescriptor, CpuStart);
inline constexpr UINTN SmramRegionSizeOffset = offsetof(SmramDescriptor, PhysicalSize);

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
