#include "module/policy/policy_tables.h"

#include "module/core/pei_services.h"
#include "module/pi/guids.h"

PolicyTable* LocatePolicyTable(PolicyStage stage) {
  const EFI_GUID* const ppi = stage == PolicyStage::PreMem ? &PreMemPolicyPpiGuid : &PostMemPolicyPpiGuid;
  void* interface = nullptr;
  if (EFI_ERROR(LocatePpi(ppi, &interface))) return nullptr;
  return static_cast<PolicyTable*>(interface);
}

ConfigBlock* FindBlockOrNull(PolicyTable* table, const EFI_GUID* guid) {
  if (table == nullptr) return nullptr;
  ConfigBlock* block = nullptr;
  if (EFI_ERROR(FindConfigBlock(table, guid, &block))) return nullptr;
  return block;
}
