// The post-memory policy's EcServiceBlock: the EC service routine for the silicon code, and the
// digest of the table another module left in HashedTableHob together with two of its values.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/policy_domain.h"

// Only when bit 0 of PreMemFeatureBlock dword 0x24 is set, and only with both blocks found.
// EFI_SUCCESS after a complete run (and when the blocks or the flag say there is nothing to do),
// EFI_NOT_FOUND without HashedTableHob (the block is untouched), EFI_BAD_BUFFER_SIZE when the
// table's length reaches past the HOB (the digest field is left as it was), EFI_OUT_OF_RESOURCES
// when the pool has no room for the hash context, EFI_DEVICE_ERROR when libcrypto fails (the digest
// field is left as it was in both). The fields before the digest are written in every one of these
// three cases, and each value from the HOB only when the HOB holds it.
EFI_STATUS FillEcServiceBlock();

// The code step, which is the whole domain.
EFI_STATUS FillEcServiceFields(PolicyDomainRun& run);

inline constexpr PolicyDomainBlock EcServiceBlocks[] = {Uses(PreMemFeatureBlockId), Uses(EcServiceBlockId)};
inline constexpr PolicyStep EcServiceSteps[] = {CodeStep(FillEcServiceFields)};

// The dispatcher's first step, at every level.
inline constexpr PolicyDomain EcServiceBlockDomain = {
    .Blocks = EcServiceBlocks,
    .Steps = EcServiceSteps,
};
static_assert(PolicyDomainWellFormed(EcServiceBlockDomain));
