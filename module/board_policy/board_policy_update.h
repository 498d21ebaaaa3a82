// The board policy step: the board's own settings, applied last in the post-memory policy update so
// that they win over what Setup asked for, and the order of every board update of the policy.
#pragma once

#include "module/policy/config_block.h"

// Runs the whole board sequence on the post-memory table. Statuses of the steps it calls are not
// looked at and a missing block only skips its writes, so the result is always EFI_SUCCESS.
EFI_STATUS BoardPolicyUpdate(PolicyTable* postMem);
