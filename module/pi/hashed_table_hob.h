// HashedTableHob: a GUID HOB that another module publishes before the post-memory policy update.
// Its data starts with a table whose first word is the table's own length in bytes; the silicon
// code receives that table's SHA-256 digest and two values from further into the data.
#pragma once

#include "module/pi/efi_types.h"

// Offsets within the HOB's data (after its GUID-extension header).
inline constexpr UINTN HashedTableLengthOffset = 0x000;  // 32-bit L, counting itself
inline constexpr UINTN HashedTableWordOffset = 0x084;    // 32-bit value for the EC service block
inline constexpr UINTN HashedTableValueOffset = 0x2F0;   // 64-bit value for the EC service block

// The smallest data that holds every field above.
inline constexpr UINTN HashedTableMinimumData = HashedTableValueOffset + 8;
