// The board's flash protection requests: which parts of which flash region the PCH is to protect
// from software, as offsets into the region so that they hold whatever the flash layout.
#pragma once

#include "module/pi/efi_types.h"

struct FlashProtectRequest {
  uint32_t Kind;  // 1 to 5: relative to flash region Kind - 1; any other kind asks for nothing
  uint8_t WriteProtect;
  uint8_t ReadProtect;
  uint32_t Offset;  // both in whole 4 KiB pages: the PCH protects pages
  uint32_t Length;
};

// The BIOS region from 0x191000 to its end stays write-protected; what lies below (the writable
// variable and recovery area) does not.
inline constexpr FlashProtectRequest FlashProtectRequests[5] = {
    {2, 1, 0, 0x191000, 0xE6F000},
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
};
