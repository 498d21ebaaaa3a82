// Reaching the silicon code's policy tables. Each update locates its tables afresh when it starts:
// the module keeps no pointer between calls.
#pragma once

#include "module/policy/config_block.h"

// The interface of PreMemPolicyPpi or PostMemPolicyPpi, or null when that PPI is not installed.
PolicyTable* LocatePolicyTable(PolicyStage stage);
// The same with the status of the lookup; *table is null unless it succeeds.
[[nodiscard]] EFI_STATUS LocatePolicyTable(PolicyStage stage, PolicyTable** table);

// The block with this GUID in table, or null when the table is absent or holds no such block; the
// rows of a missing block are skipped, so callers only test for null.
ConfigBlock* FindBlockOrNull(PolicyTable* table, const EFI_GUID* guid);
