// The power and ratio part of the standard CPU update.
#pragma once

#include "module/pi/efi_types.h"

// Runs on the caller's "Setup" and "CpuSetup" buffers (SetupSize and CpuSetupSize bytes). Always
// succeeds; missing blocks only skip their rows.
EFI_STATUS UpdateCpuPowerPolicy(const uint8_t* setup, const uint8_t* cpuSetup);
