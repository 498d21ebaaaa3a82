// The first board policy step: the processor power HOB, the location of the microcode update for
// the silicon code's processor init and for later phases, and the byte of another module's HOB.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/pei_services_table.h"
#include "module/pi/policy_table.h"

// Offsets in CpuOptionBlock of the update the silicon code loads into every processor.
inline constexpr UINTN CpuOptionMicrocodeSize = 0x1C;     // dword
inline constexpr UINTN CpuOptionMicrocodeAddress = 0x20;  // 64-bit, upper half 0

// Tokens in MicrocodePcdTokenSpaceGuid, written through EFI_PEI_PCD_PPI.
inline constexpr UINTN MicrocodeAddressToken = 5;
inline constexpr UINTN MicrocodeSizeToken = 6;

void UpdateMicrocodeAndPowerHob(PeiServicesPtr services, PolicyTable* postMemPolicy);
