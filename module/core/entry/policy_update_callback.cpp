#include "module/core/entry/boot_flow.h"
#include "module/policy/policy_variables.h"
#include "module/core/entry/callbacks.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/core/entry/policy_dispatcher.h"

// Runs when the silicon code installs PolicyTriggerPpi: memory is up and the policy tables exist.
EFI_STATUS EFIAPI PolicyUpdateCallback(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*) {
  void* variables = nullptr;
  (void)LocatePpi(&ReadOnlyVariable2PpiGuid, &variables);
  if (variables == nullptr) return EFI_NOT_FOUND;

  uint8_t setup[SetupSize] = {};
  UINTN size = sizeof(setup);
  if (EFI_ERROR(GetVariable(u"Setup", &SetupGuid, &size, setup))) return EFI_NOT_FOUND;

  UpdateSiliconPolicy(setup[SetupPolicyUpdateLevelOffset]);
  return EFI_SUCCESS;
}
