// HOBs: creation on top of CreateHob, and the walks over the list that every reader uses.
#include "module/core/pei_services.h"

namespace {

// Owner GUID all zero, type, attributes: what later phases expect of a range that no one may use
// for anything else.
constexpr uint32_t ReservedMemoryAttributes =
    EFI_RESOURCE_ATTRIBUTE_PRESENT | EFI_RESOURCE_ATTRIBUTE_INITIALIZED | EFI_RESOURCE_ATTRIBUTE_UNCACHEABLE;

const EFI_HOB_GENERIC_HEADER* Step(const EFI_HOB_GENERIC_HEADER* hob) {
  return reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(reinterpret_cast<const uint8_t*>(hob) + hob->HobLength);
}

}  // namespace

void* AddHob(uint16_t type, uint16_t length) {
  void* hob = nullptr;
  return EFI_ERROR(CreateHob(type, length, &hob)) ? nullptr : hob;
}

void* AddGuidHob(const EFI_GUID* guid, UINTN dataSize) {
  // The whole HOB's length has to fit the 16-bit length field; a larger request would wrap to a
  // short HOB that the caller then writes past.
  if (dataSize > GuidHobMaxDataSize) return nullptr;
  auto* hob = static_cast<EFI_HOB_GUID_TYPE*>(
      AddHob(EFI_HOB_TYPE_GUID_EXTENSION, static_cast<uint16_t>(dataSize + GuidHobDataOffset)));
  if (hob == nullptr) return nullptr;
  CopyGuid(&hob->Name, guid);
  return reinterpret_cast<uint8_t*>(hob) + GuidHobDataOffset;
}

void AddReservedMemoryHob(uint64_t base, uint64_t length) {
  auto* hob = static_cast<EFI_HOB_RESOURCE_DESCRIPTOR*>(
      AddHob(EFI_HOB_TYPE_RESOURCE_DESCRIPTOR, sizeof(EFI_HOB_RESOURCE_DESCRIPTOR)));
  if (hob == nullptr) return;
  ZeroBytes(&hob->Owner, sizeof(hob->Owner));
  hob->ResourceType = EFI_RESOURCE_MEMORY_RESERVED;
  hob->ResourceAttribute = ReservedMemoryAttributes;
  hob->PhysicalStart = base;
  hob->ResourceLength = length;
}

EFI_HOB_GUID_TYPE* NextHobOfGuidType(const void* start) {
  auto* hob = static_cast<const EFI_HOB_GENERIC_HEADER*>(start);
  // A HOB too short to hold its own header cannot be stepped over: a length of 0 would hold the
  // walk on the same HOB for ever, so the list is treated as ending there.
  while (hob != nullptr && hob->HobType != EFI_HOB_TYPE_END_OF_HOB_LIST &&
         hob->HobLength >= sizeof(EFI_HOB_GENERIC_HEADER)) {
    // A GUID-extension HOB too short for its name is not one: comparing its name would read the
    // bytes of whatever follows it.
    if (hob->HobType == EFI_HOB_TYPE_GUID_EXTENSION && hob->HobLength >= sizeof(EFI_HOB_GUID_TYPE))
      return reinterpret_cast<EFI_HOB_GUID_TYPE*>(const_cast<EFI_HOB_GENERIC_HEADER*>(hob));
    hob = Step(hob);
  }
  return nullptr;
}

EFI_HOB_GUID_TYPE* FindNextGuidHob(const EFI_GUID* guid, const void* start) {
  for (;;) {
    EFI_HOB_GUID_TYPE* hob = NextHobOfGuidType(start);
    if (hob == nullptr) return nullptr;
    if (GuidsEqual(guid, &hob->Name)) return hob;
    start = Step(&hob->Header);
  }
}

EFI_HOB_GUID_TYPE* FindGuidHob(const EFI_GUID* guid) { return FindNextGuidHob(guid, GetHobList()); }
