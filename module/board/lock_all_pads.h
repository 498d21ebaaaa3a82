// Locks the configuration and output state of every pad at the end of the board's early set-up, so
// that nothing later in the boot, and nothing in the OS, can change a pad the board has set up,
// except the pads recorded in GpioUnlockHob.
#pragma once

#include "module/pi/efi_types.h"

// The first failing lock message stops the walk and gives its status.
[[nodiscard]] EFI_STATUS LockAllPads();
