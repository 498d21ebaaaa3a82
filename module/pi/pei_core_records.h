// What a PEI core keeps behind the services-pointer location that the module relies on: the word
// at +0x38 is the address of the core's array of 32-byte firmware-volume records, the word at +0x50
// the index of the record of the volume from which the core dispatched the running module. A
// record holds the volume's handle at +8. The rest of the core's private data is its own.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr UINTN PeiCoreVolumeRecordsOffset = 0x38;
inline constexpr UINTN PeiCoreCurrentVolumeOffset = 0x50;
inline constexpr UINTN PeiCoreVolumeRecordSize = 32;
inline constexpr UINTN PeiCoreVolumeRecordHandleOffset = 0x08;
