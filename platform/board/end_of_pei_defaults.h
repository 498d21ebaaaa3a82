// What the default board gives the end-of-PEI set-up: the processor's MTRR registers at reset
// (default_mtrrs.h) and the SMRAM descriptors (default_smram.h). The host bridge's top of low
// memory is a chipset default (HostBridge), and the PCI window tokens are in pcd_tokens.h.
#pragma once

#include "platform/board/board_description.h"

namespace platform {

void StoreEndOfPeiDefaults(BoardDescription& board);

}  // namespace platform
