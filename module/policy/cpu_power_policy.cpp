/*
 * Applies the power rows alone, for a caller that already holds both Setup buffers. It finds the
 * four blocks those rows name, takes two ratios from the platform MSR and joins them in a scope of
 * pointers to locals, valid for this call.
 */
#include "module/policy/cpu_power_policy.h"

#include "module/core/hw_access.h"
#include "module/policy/cpu_power_rows.h"
#include "module/policy/policy_tables.h"

EFI_STATUS UpdateCpuPowerPolicy(const uint8_t* setup, const uint8_t* cpuSetup) {
  PolicyTable* const post = LocatePolicyTable(PolicyStage::PostMem);
  ConfigBlock* blocks[ConfigBlockIdCount] = {};
  blocks[CpuPowerMgmtBlockId] = FindBlockOrNull(post, &CpuPowerMgmtBlockGuid);
  blocks[CpuDomainBlockId] = FindBlockOrNull(post, &CpuDomainBlockGuid);
  blocks[CpuRatioBlockId] = FindBlockOrNull(post, &CpuRatioBlockGuid);
  blocks[CpuPowerLimitBlockId] = FindBlockOrNull(post, &CpuPowerLimitBlockGuid);

  const uint64_t platformInfo = ReadMsr(CpuPlatformInfoMsr);
  // The turbo ratio entries stay 0, which is harmless because no power row reads them from the
  // context.
  uint32_t context[CpuContextCount] = {};
  context[CpuMaxNonTurboRatio] = static_cast<uint8_t>(platformInfo >> 8);
  context[CpuMaxEfficiencyRatio] = static_cast<uint8_t>(platformInfo >> 40);

  PolicyRowScope scope{blocks, {}};
  scope.Inputs.Variables[static_cast<UINTN>(PolicyVariable::Setup)] = setup;
  scope.Inputs.Variables[static_cast<UINTN>(PolicyVariable::Cpu)] = cpuSetup;
  scope.Inputs.Context = context;
  scope.Inputs.ContextCount = CpuContextCount;
  ApplyPolicyRows(CpuPowerRows, scope);
  return EFI_SUCCESS;
}
