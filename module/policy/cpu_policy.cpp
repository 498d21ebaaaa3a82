#include "module/policy/cpu_policy.h"

#include "module/core/hw_access.h"
#include "module/policy/cpu_policy_rows.h"
#include "module/policy/cpu_power_policy.h"
#include "module/policy/policy_tables.h"

EFI_STATUS UpdateCpuPolicy() {
  PolicyTable* const post = LocatePolicyTable(PolicyStage::PostMem);
  ConfigBlock* blocks[ConfigBlockIdCount] = {};
  blocks[CpuOptionBlockId] = FindBlockOrNull(post, &CpuOptionBlockGuid);
  blocks[CpuPowerMgmtBlockId] = FindBlockOrNull(post, &CpuPowerMgmtBlockGuid);

  uint8_t setup[SetupSize];
  uint8_t cpuSetup[CpuSetupSize];
  // Statuses not tested: a variable that cannot be read maps as zeros.
  (void)ReadPolicyVariable(PolicyVariable::Setup, setup);
  (void)ReadPolicyVariable(PolicyVariable::Cpu, cpuSetup);

  uint32_t context[CpuContextCount] = {};
  const uint64_t turboRatios = ReadMsr(CpuTurboRatioLimitMsr);
  for (uint32_t k = 0; k < 8; ++k) context[CpuTurboRatio0 + k] = static_cast<uint8_t>(turboRatios >> (8 * k));

  PolicyRowScope scope{blocks, {}};
  scope.Inputs.Variables[static_cast<UINTN>(PolicyVariable::Cpu)] = cpuSetup;
  scope.Inputs.Context = context;
  scope.Inputs.ContextCount = CpuContextCount;
  ApplyPolicyRows(CpuPolicyRows, scope);

  (void)UpdateCpuPowerPolicy(setup, cpuSetup);
  return EFI_SUCCESS;
}
