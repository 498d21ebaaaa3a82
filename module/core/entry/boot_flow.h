// The work the module does at once when the PEI core enters it.
#pragma once

#include "module/pi/pei_services_table.h"

inline constexpr UINTN SetupPolicyUpdateLevelOffset = 0x2E;
inline constexpr UINTN SetupCrashLogCaptureOffset = 0x6FA;

// Private layout of the PEI core behind the services-pointer location: the volume-record array and
// the index of the record of the volume from which the module was dispatched.
inline constexpr UINTN PeiCoreVolumeRecordsOffset = 0x38;
inline constexpr UINTN PeiCoreCurrentVolumeOffset = 0x50;
inline constexpr UINTN PeiCoreVolumeRecordSize = 32;

EFI_STATUS BootFlow(PeiServicesPtr servicesLocation);

// The entry point of the PEIM.
EFI_STATUS EFIAPI ModuleEntry(EFI_PEI_FILE_HANDLE fileHandle, PeiServicesPtr servicesLocation);
