#include "module/policy/me_policy.h"

#include "module/core/hw_access.h"

EFI_STATUS ApplyMeOverride(PolicyDomainRun& run) {
  // The board wires this ME option: the register wins over Setup even when "MeSetup" was unreadable.
  if ((MemRead8(MeOverrideRegister) & MeOverrideBit) != 0) ApplyPolicyRows(MeOverrideRows, run.Scope());
  return EFI_SUCCESS;
}

EFI_STATUS UpdateMePolicy() { return RunPolicyDomain<MePolicyDomain>(); }
