// The EC service routine the module hands to the silicon code in EcServiceBlock: one entry point
// for the three EC port operations, chosen by kind. Each argument takes its own 32-bit slot.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr uint32_t EcServiceSendCommand = 1;  // command byte to port 0x66
inline constexpr uint32_t EcServiceWriteData = 2;    // data byte to port 0x62
inline constexpr uint32_t EcServiceReadData = 3;     // byte from port 0x62 into *result

// Kinds other than the three above give EFI_DEVICE_ERROR without a port access; arguments that a
// kind does not use are ignored.
using EcServiceRoutine = EFI_STATUS(EFIAPI*)(uint32_t kind, uint32_t command, uint32_t data, uint8_t* result);

// EcServiceBlock fields (offsets from the block start, header included).
inline constexpr UINTN EcBlockHashedWord = 0x1C;   // 4 bytes
inline constexpr UINTN EcBlockDigest = 0x20;       // 32 bytes, SHA-256 in the standard's byte order
inline constexpr UINTN EcBlockDigestSize = 32;
inline constexpr UINTN EcBlockHashedValue = 0x40;  // 8 bytes
inline constexpr UINTN EcBlockService = 0x48;      // 4 bytes: EcServiceRoutine
inline constexpr UINTN EcBlockReserved = 0x4C;     // 4 bytes, 0
inline constexpr UINTN EcBlockMarkerA = 0x50;      // 1 byte, 0xB1
inline constexpr UINTN EcBlockMarkerB = 0x51;      // 1 byte, 0xB2
inline constexpr uint8_t EcBlockMarkerAValue = 0xB1;
inline constexpr uint8_t EcBlockMarkerBValue = 0xB2;
