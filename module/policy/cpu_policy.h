// The standard CPU domain of the Setup-driven policy update: "CpuSetup" and the turbo ratio limits
// into CpuOptionBlock and CpuPowerMgmtBlock, then the power and ratio part into the power-management,
// ratio, domain and power-limit blocks. Missing blocks only skip their rows.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/cpu_policy_rows.h"
#include "module/policy/cpu_power_rows.h"
#include "module/policy/policy_domain.h"

inline constexpr PolicyDomainBlock CpuPolicyBlocks[] = {
    Uses(CpuOptionBlockId), Uses(CpuPowerMgmtBlockId), Uses(CpuRatioBlockId), Uses(CpuDomainBlockId),
    Uses(CpuPowerLimitBlockId),
};
// The power part compares with one Setup byte; neither status is tested.
inline constexpr PolicyVariableRead CpuPolicyVariables[] = {Reads(PolicyVariable::Setup), Reads(PolicyVariable::Cpu)};
inline constexpr PolicyContextValue CpuPolicyContext[] = {
    MsrFields(CpuTurboRatio0, CpuTurboRatioLimitMsr, 0, 8, 8, 8),
    // Maximum non-turbo ratio (bits 8-15) and maximum efficiency ratio (bits 40-47), 32 bits apart.
    MsrFields(CpuMaxNonTurboRatio, CpuPlatformInfoMsr, 8, 8, 2, 32),
};
static_assert(CpuMaxEfficiencyRatio == CpuMaxNonTurboRatio + 1);
inline constexpr PolicyStep CpuPolicySteps[] = {RowsStep(CpuPolicyRows), RowsStep(CpuPowerRows)};

inline constexpr PolicyDomain CpuPolicyDomain = {
    .Blocks = CpuPolicyBlocks,
    .Variables = CpuPolicyVariables,
    .Context = CpuPolicyContext,
    .Steps = CpuPolicySteps,
};
static_assert(PolicyDomainWellFormed(CpuPolicyDomain));

// Always succeeds.
EFI_STATUS UpdateCpuPolicy();
