#include "module/cache/resource_window_hob.h"

#include "module/core/pei_services.h"
#include "module/pi/guids.h"

namespace {

uint64_t ReadToken(UINTN token, UINTN width) {
  switch (width) {
    case 2: return PcdGet16(token);
    case 4: return PcdGet32(token);
    default: return PcdGet64(token);
  }
}

}  // namespace

void PublishResourceWindowHob() {
  void* created = nullptr;
  if (EFI_ERROR(CreateHob(EFI_HOB_TYPE_GUID_EXTENSION, ResourceWindowHobLength, &created)) || created == nullptr)
    return;
  auto* hob = static_cast<EFI_HOB_GUID_TYPE*>(created);
  CopyGuid(&hob->Name, &ResourceWindowHobGuid);
  auto* bytes = static_cast<uint8_t*>(created);
  for (const ResourceWindowField& field : ResourceWindowFields) {
    // A HOB starts wherever the one before it ended, so the 64-bit fields need not be aligned;
    // they go in byte by byte, little-endian like the target.
    const uint64_t value = ReadToken(field.Token, field.Width);
    CopyBytes(bytes + field.Offset, &value, field.Width);
  }
}
