// The work the module does at once when the PEI core enters it.
#pragma once

#include "module/pi/pei_services_table.h"

inline constexpr UINTN SetupPolicyUpdateLevelOffset = 0x2E;
inline constexpr UINTN SetupCrashLogCaptureOffset = 0x6FA;

EFI_STATUS BootFlow(PeiServicesPtr servicesLocation);

// The entry point of the PEIM.
EFI_STATUS EFIAPI ModuleEntry(EFI_PEI_FILE_HANDLE fileHandle, PeiServicesPtr servicesLocation);
