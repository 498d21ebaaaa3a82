// The board's fixed per-port bytes of PchPinPortBlock: 0xFF leaves a port without one, 1 gives it
// the first. The block takes values below 0x10 or 0xFF; SetPortByteTables writes no other value.
#pragma once

#include "module/pi/efi_types.h"

struct PortByteTable {
  UINTN First;  // offset of port 0's byte; port k's is at First + 4·k
  UINTN Count;
  uint8_t Values[8];
};

inline constexpr PortByteTable BoardPortByteTables[] = {
    {0x2C, 8, {0xFF, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0x6C, 6, {0xFF, 0xFF, 1, 1, 0xFF, 0xFF}},
};

inline constexpr UINTN PortByteStride = 4;
