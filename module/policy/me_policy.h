// The ME domain of the Setup-driven policy update.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/me_policy_rows.h"
#include "module/policy/policy_domain.h"

// The platform register whose bit 2 forces the overridable ME option (MeOptionBlock dword 0x1C
// bits 4-5) to 2, whatever "MeSetup" asks for. Read with one byte access.
inline constexpr uint32_t MeOverrideRegister = 0xFE001024;
inline constexpr uint8_t MeOverrideBit = 1u << 2;

// The code step: the override register, read whether or not "MeSetup" could be read.
EFI_STATUS ApplyMeOverride(PolicyDomainRun& run);

inline constexpr PolicyDomainBlock MePolicyBlocks[] = {Needs(MeOptionBlockId)};
inline constexpr PolicyVariableRead MePolicyVariables[] = {ReadsTested(PolicyVariable::Me)};
inline constexpr PolicyStep MePolicySteps[] = {
    RowsStep(MeSetupRows, PolicyStepGate::TestedReadSucceeded),
    CodeStep(ApplyMeOverride),
};

// Without MeOptionBlock or the variable service nothing is written, not even the override.
inline constexpr PolicyDomain MePolicyDomain = {
    .Blocks = MePolicyBlocks,
    .NeedsVariableService = true,
    .Variables = MePolicyVariables,
    .Steps = MePolicySteps,
    .Result = PolicyDomainResult::TestedReadStatus,
};
static_assert(PolicyDomainWellFormed(MePolicyDomain));

// Returns the status of the "MeSetup" read, or the failure to find MeOptionBlock or the variable
// service (then nothing is written). The dispatcher does not look at it.
EFI_STATUS UpdateMePolicy();
