// The standard CPU domain of the Setup-driven policy update.
#pragma once

#include "module/pi/efi_types.h"

// "CpuSetup" and the turbo ratio limits into CpuOptionBlock and CpuPowerMgmtBlock, then the power
// and ratio part. Always succeeds; missing blocks only skip their rows.
EFI_STATUS UpdateCpuPolicy();
