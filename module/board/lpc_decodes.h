// The LPC bridge's I/O decodes (0:31:0) for devices on the LPC bus. The PCH keeps a copy of each
// decode register behind port 0x88 of its private-register window, and the processor's cycles are
// routed by that copy, so every write goes to the bridge and to its copy alike.
#pragma once

#include "module/pi/efi_types.h"

// Kinds of LPC device that EnableLpcDecode opens a decode for.
inline constexpr uint8_t LpcDeviceSerialPort = 6;
inline constexpr uint8_t LpcDeviceParallelPort = 7;

// The generic range behind which the serial ports at 0x2F8 and 0x2E8 decode: 0x200-0x2FF.
inline constexpr uint16_t SerialGenericRangeBase = 0x200;
inline constexpr uint16_t SerialGenericRangeSize = 0x100;

// Bridge registers (reached through 0xCF8/0xCFC) and their copies in the private window.
inline constexpr uint32_t LpcIoDecodeRegister = 0x80;
inline constexpr uint32_t LpcDecodeEnablesRegister = 0x82;
inline constexpr uint32_t LpcGenericRangeRegister = 0x84;  // range i at 0x84 + 4 * i
inline constexpr uint32_t LpcIoDecodeMirror = 0xFD882770;
inline constexpr uint32_t LpcDecodeEnablesMirror = 0xFD882774;
inline constexpr uint32_t LpcGenericRangeMirror = 0xFD882730;  // range i at 0xFD882730 + 4 * i
inline constexpr uint32_t LpcGenericRangeCount = 4;
inline constexpr uint32_t LpcGenericRangeEnable = 1u << 0;

// Opens the fixed decode for a serial port (any base: both serial fields are set, to 0x3F8 and
// 0x3E8, and the generic range 0x200-0x2FF is opened for the others) or for a parallel port at
// 0x378, 0x278 or 0x3BC. EFI_UNSUPPORTED for another kind or parallel base, with nothing written.
EFI_STATUS EnableLpcDecode(uint16_t base, uint8_t kind);

// Opens a generic I/O range of up to 256 bytes in the first generic range that is free or already
// holds the base. EFI_INVALID_PARAMETER for size 0, EFI_UNSUPPORTED above 0x100, and
// EFI_OUT_OF_RESOURCES when all four ranges serve other bases (none is overwritten).
EFI_STATUS OpenLpcGenericRange(uint16_t base, uint32_t size);
