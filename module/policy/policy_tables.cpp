/*
 * Lookups that reduce the status of a PPI or config-block search to a pointer that is null on any
 * error.
 */
#include "module/policy/policy_tables.h"

#include "module/core/pei_services.h"
#include "module/pi/guids.h"

EFI_STATUS LocatePolicyTable(PolicyStage stage, PolicyTable** table) {
  const EFI_GUID* const ppi = stage == PolicyStage::PreMem ? &PreMemPolicyPpiGuid : &PostMemPolicyPpiGuid;
  void* interface = nullptr;
  const EFI_STATUS status = LocatePpi(ppi, &interface);
  *table = EFI_ERROR(status) ? nullptr : static_cast<PolicyTable*>(interface);
  return status;
}

PolicyTable* LocatePolicyTable(PolicyStage stage) {
  PolicyTable* table = nullptr;
  (void)LocatePolicyTable(stage, &table);  // a missing table is the null the callers test for
  return table;
}

ConfigBlock* FindBlockOrNull(PolicyTable* table, const EFI_GUID* guid) {
  if (table == nullptr) return nullptr;
  ConfigBlock* block = nullptr;
  // The status decides, not the pointer alone, so whatever a failed search may leave in block is
  // not handed to the caller.
  if (EFI_ERROR(FindConfigBlock(table, guid, &block))) return nullptr;
  return block;
}
