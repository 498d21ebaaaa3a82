/*
 * Searches the GUID HOBs for a registry that is long enough and signed, and appends an empty one
 * when none qualifies. The caller gets a pointer into the HOB itself, so handlers entered through
 * it are there for the next lookup.
 */
#include "module/content/extract_handler_registry.h"

#include "module/core/pei_services.h"
#include "module/pi/hob.h"

namespace {

// The tables are arrays inside the registry, so these absolute addresses hold only while it stays
// where it is.
void PointTablesAtData(ExtractHandlerRegistry* registry) {
  registry->GuidTable = registry->Guids;
  registry->DecodeTable = registry->Decode;
  registry->GetInfoTable = registry->GetInfo;
}

ExtractHandlerRegistry* RegistryOf(EFI_HOB_GUID_TYPE* hob) {
  return reinterpret_cast<ExtractHandlerRegistry*>(reinterpret_cast<uint8_t*>(hob) + GuidHobDataOffset);
}

}  // namespace

EFI_STATUS FindExtractHandlerRegistry(ExtractHandlerRegistry** registry) {
  *registry = nullptr;
  // The trace hub's debug record shares the GUID; only the signature tells a registry apart.
  for (EFI_HOB_GUID_TYPE* hob = FindGuidHob(&ExtractHandlerRegistryGuid); hob != nullptr;
       hob = FindNextGuidHob(&ExtractHandlerRegistryGuid, reinterpret_cast<uint8_t*>(hob) + hob->Header.HobLength)) {
    // Length comes before signature: a shorter HOB would have the checks below read past its end.
    if (hob->Header.HobLength < GuidHobDataOffset + sizeof(ExtractHandlerRegistry)) continue;
    ExtractHandlerRegistry* found = RegistryOf(hob);
    if (found->Signature != ExtractHandlerRegistrySignature) continue;
    // A HOB list copied to permanent memory carries the old addresses along.
    if (found->GuidTable != found->Guids) PointTablesAtData(found);
    *registry = found;
    return EFI_SUCCESS;
  }

  auto* created = static_cast<ExtractHandlerRegistry*>(AddGuidHob(&ExtractHandlerRegistryGuid, sizeof(ExtractHandlerRegistry)));
  if (created == nullptr) return EFI_OUT_OF_RESOURCES;
  created->Signature = ExtractHandlerRegistrySignature;
  // The table entries stay unset; registration reads only those below Count.
  created->Count = 0;
  PointTablesAtData(created);
  *registry = created;
  return EFI_SUCCESS;
}
