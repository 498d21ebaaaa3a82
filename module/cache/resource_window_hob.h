// ResourceWindowHob: the board's resource values and the windows above 4 GiB, handed to later
// phases in one GUID HOB of 200 bytes. Only the fields listed below are written; the rest of the
// HOB belongs to its consumers.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr uint16_t ResourceWindowHobLength = 0xC8;

// Where each PCD token's value lands, from the start of the HOB.
struct ResourceWindowField {
  UINTN Token;
  UINTN Offset;
  UINTN Width;  // bytes: 2, 4 or 8
};

inline constexpr ResourceWindowField ResourceWindowFields[] = {
    {8, 0x18, 2}, {279, 0x1C, 4}, {154, 0x20, 4}, {61, 0x28, 8}, {34, 0x30, 8}, {101, 0x38, 8}, {167, 0x40, 8},
};

// Nothing is written when the HOB cannot be created.
void PublishResourceWindowHob();
