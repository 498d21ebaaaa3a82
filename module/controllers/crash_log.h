// Capture of the PMC crash log of the previous boot: the PMC says through its discovery value where
// the log lies in its shared SRAM (PCI function 0:20:2), the non-empty regions are copied into
// boot-services pages and published in CrashLogHob, and the PMC is told to re-arm or clear it.
#pragma once

#include "module/pi/efi_types.h"

// CrashLogDiscovery value fields.
inline constexpr uint64_t CrashLogPresent = 1u << 0;
inline constexpr uint64_t CrashLogMechanism0Disabled = 1u << 1;
inline constexpr uint32_t CrashLogMechanismShift = 2;
inline constexpr uint64_t CrashLogMechanismMask = 0x3;
inline constexpr uint64_t CrashLogMechanism1ClearAllowed = 1u << 5;
inline constexpr uint64_t CrashLogMechanism1Rearm = 1u << 7;
inline constexpr uint64_t CrashLogMechanism1Disabled = 1u << 31;
inline constexpr uint32_t CrashLogMechanism0SizeShift = 4;
inline constexpr uint64_t CrashLogMechanism0SizeMask = 0xFFF;
inline constexpr uint32_t CrashLogMechanism0DefaultWords = 768;
inline constexpr uint32_t CrashLogMechanism0OffsetShift = 16;
inline constexpr uint32_t CrashLogTableOffsetShift = 48;

// The shared SRAM as the capture maps it: 0:20:2, 32-bit memory BAR at 0x10. The window is 128 KiB,
// which holds every region a 16-bit offset and a 16-bit byte size can describe.
inline constexpr uint32_t CrashLogSramDevice = 20;
inline constexpr uint32_t CrashLogSramFunction = 2;
inline constexpr uint32_t CrashLogSramBase = 0xFE600000;
inline constexpr uint32_t CrashLogSramWindowSize = 0x20000;

// Setup byte that asks for the log to be cleared once it has been captured.
inline constexpr UINTN SetupCrashLogClearOffset = 0x848;

// EFI_INVALID_PARAMETER without an output; otherwise the status of the IPC request.
EFI_STATUS CrashLogDiscovery(uint64_t* discovery);
// Runs once from the boot flow; a log that cannot be captured is left where it is.
void CaptureCrashLog();
BOOLEAN CrashLogClearRequested(uint64_t discovery);
