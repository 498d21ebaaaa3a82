/*
 * Builds a list of variable-length records in a caller-supplied buffer and walks it. endOffset_
 * marks the end HOB: Create writes the new HOB over it, advances the offset and has WriteEndHob
 * put a fresh one behind, so the list is terminated again after each successful call. Hobs instead
 * follows the lengths stored in the headers, independent of endOffset_. Pointers given out point
 * into the buffer, which the list never frees.
 */
#include "platform/pei/hob_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

HobList::HobList(uint8_t* base, uint32_t capacity, EFI_BOOT_MODE bootMode) : base_(base), capacity_(capacity) {
  if (capacity_ < sizeof(EFI_HOB_HANDOFF_INFO_TABLE) + sizeof(EFI_HOB_GENERIC_HEADER)) {
    std::fprintf(stderr, "HobList: %u bytes cannot hold even the hand-off table\n", capacity_);
    std::abort();
  }
  auto* phit = HandoffTable();
  std::memset(phit, 0, sizeof(*phit));
  phit->Header.HobType = EFI_HOB_TYPE_HANDOFF;
  phit->Header.HobLength = sizeof(EFI_HOB_HANDOFF_INFO_TABLE);
  phit->Version = HandoffTableVersion;
  phit->BootMode = bootMode;
  endOffset_ = sizeof(EFI_HOB_HANDOFF_INFO_TABLE);
  WriteEndHob();
}

void HobList::WriteEndHob() {
  auto* end = reinterpret_cast<EFI_HOB_GENERIC_HEADER*>(base_ + endOffset_);
  end->HobType = EFI_HOB_TYPE_END_OF_HOB_LIST;
  end->HobLength = sizeof(EFI_HOB_GENERIC_HEADER);
  end->Reserved = 0;
  // The hand-off table holds the address of the end HOB itself, not of the byte past it, so it
  // changes with each append.
  HandoffTable()->EfiEndOfHobList = reinterpret_cast<uintptr_t>(end);
}

EFI_STATUS HobList::Create(uint16_t type, uint16_t length, void** hob) {
  if (hob == nullptr || length < sizeof(EFI_HOB_GENERIC_HEADER) || type == EFI_HOB_TYPE_END_OF_HOB_LIST)
    return EFI_INVALID_PARAMETER;
  // Every HOB is a whole number of 8 bytes so that the next header, and the 64-bit fields later
  // phases read in place, stay aligned. A length the rounding would carry past the 16-bit field
  // cannot be described at all, however much room the list has.
  const uint32_t rounded = (uint32_t{length} + HobAlignment - 1) & ~(HobAlignment - 1);
  // A length of 0x19 rounds to 0x20; 0xFFF9 gives 0x10000, which the 16-bit field would store as
  // 0.
  if (rounded > MaxHobLength) return EFI_INVALID_PARAMETER;
  // Room for the end HOB is counted too, since it moves up behind the new one; a refusal leaves
  // the list and *hob untouched.
  if (static_cast<uint64_t>(endOffset_) + rounded + sizeof(EFI_HOB_GENERIC_HEADER) > capacity_)
    return EFI_OUT_OF_RESOURCES;

  uint8_t* created = base_ + endOffset_;
  std::memset(created, NewHobFill, rounded);
  auto* header = reinterpret_cast<EFI_HOB_GENERIC_HEADER*>(created);
  header->HobType = type;
  header->HobLength = static_cast<uint16_t>(rounded);
  header->Reserved = 0;
  endOffset_ += rounded;
  WriteEndHob();
  *hob = created;
  return EFI_SUCCESS;
}

std::vector<const EFI_HOB_GENERIC_HEADER*> HobList::Hobs() const {
  std::vector<const EFI_HOB_GENERIC_HEADER*> hobs;
  uint32_t offset = 0;
  while (offset + sizeof(EFI_HOB_GENERIC_HEADER) <= capacity_) {
    const auto* header = reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(base_ + offset);
    // A length of 0 would leave offset unchanged and loop forever.
    if (header->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST || header->HobLength < sizeof(EFI_HOB_GENERIC_HEADER)) break;
    hobs.push_back(header);
    offset += header->HobLength;
  }
  return hobs;
}

void HobList::DescribeMemory(uint64_t bottom, uint64_t top, uint64_t freeBottom, uint64_t freeTop) {
  auto* phit = HandoffTable();
  phit->EfiMemoryBottom = bottom;
  phit->EfiMemoryTop = top;
  phit->EfiFreeMemoryBottom = freeBottom;
  phit->EfiFreeMemoryTop = freeTop;
}

}  // namespace platform
