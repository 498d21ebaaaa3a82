// Which PCH the board carries, worked out afresh on every call from the device ID of its LPC
// function (0:31:0): the GPIO code picks its group table by it and the policy updates size their
// per-series port settings by it.
#pragma once

#include "module/pi/efi_types.h"

// Device-ID families (device ID AND 0xFFE0) of series 3.
inline constexpr uint16_t PchFamilyMask = 0xFFE0;
inline constexpr uint16_t PchFamily3880 = 0x3880;
inline constexpr uint16_t PchFamily4D80 = 0x4D80;

inline constexpr uint8_t PchSeries3 = 3;
inline constexpr uint8_t PchSeriesUnknown = 0xFF;

// 3 for the 0x3880 and 0x4D80 families, 0xFF for every other device ID.
uint8_t PchSeries();
BOOLEAN PchIsSeries3();
BOOLEAN PchIsFamily4D80();
// The per-series port count of the silicon policy: 2 on series 3, else 0.
uint8_t PchSeriesPortCount();
// True when the byte at 0xFC of the host bridge (0:0:0) reads 4.
BOOLEAN HostBridgeByteFcIs4();
// The chipset code that every valid pad reference carries in bits 24-27: 7 on series 3, else 5.
uint8_t GpioChipsetCode();
