#include "module/cache/smram_extent.h"

#include "module/core/pei_services.h"
#include "module/pi/guids.h"

namespace {

// Descriptors at or below this start describe the legacy SMRAM window, not TSEG.
constexpr uint64_t LegacySmramLimit = 0x100000;

uint64_t ReadU64(const uint8_t* at) {
  // A HOB starts wherever the one before it ended, so a descriptor's fields need not be aligned.
  uint64_t value = 0;
  CopyBytes(&value, at, sizeof(value));
  return value;
}

const uint8_t* FindSmramHob(const void* list) {
  if (list == nullptr) return nullptr;
  return reinterpret_cast<const uint8_t*>(FindNextGuidHob(&SmramDescriptorHobGuid, list));
}

UINTN DescriptorsHeld(const uint8_t* hob) {
  const UINTN length = reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(hob)->HobLength;
  return length < SmramDescriptorsOffset ? 0 : (length - SmramDescriptorsOffset) / SmramDescriptorSize;
}

}  // namespace

SmramExtent ReadSmramExtent(EFI_STATUS* hobListStatus) {
  SmramExtent extent{0, 0};
  PeiServicesPtr services = GetPeiServices();
  void* list = nullptr;
  *hobListStatus = (*services)->GetHobList(services, &list);
  const uint8_t* hob = FindSmramHob(list);
  if (hob == nullptr) return extent;

  // A HOB too short for the count itself holds no descriptor either.
  const UINTN held = DescriptorsHeld(hob);
  uint32_t count = 0;
  if (held != 0) CopyBytes(&count, hob + SmramDescriptorCountOffset, sizeof(count));
  if (count > held) count = static_cast<uint32_t>(held);

  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* descriptor = hob + SmramDescriptorsOffset + i * SmramDescriptorSize;
    if (ReadU64(descriptor + SmramPhysicalStartOffset) <= LegacySmramLimit) continue;
    // Sizes that add up past 2^64 would wrap to a plausible small total; the sum saturates instead.
    const uint64_t size = ReadU64(descriptor + SmramRegionSizeOffset);
    extent.TotalSize = size > ~uint64_t{0} - extent.TotalSize ? ~uint64_t{0} : extent.TotalSize + size;
    const uint64_t start = ReadU64(descriptor + SmramProcessorStartOffset);
    if (extent.LowestStart == 0 || start < extent.LowestStart) extent.LowestStart = start;
  }
  return extent;
}
