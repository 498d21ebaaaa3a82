// The ME domain of the Setup-driven policy update.
#pragma once

#include "module/pi/efi_types.h"

// The platform strap register whose bit 2 forces the ME option of bits 4-5 of MeOptionBlock dword
// 0x1C to 2, whatever "MeSetup" asks for.
inline constexpr uint32_t MeOverrideRegister = 0xFE001024;
inline constexpr uint8_t MeOverrideBit = 1u << 2;

// Returns the status of the "MeSetup" read, or the failure to find MeOptionBlock or the variable
// service (then nothing is written). The dispatcher does not look at it.
EFI_STATUS UpdateMePolicy();
