// The codec verb tables that this module hands to the silicon code's HDA initialisation through
// PchHdaBlock: the block's byte 0x20 counts them and its dword 0x24 points at an array of their
// 32-bit addresses. Each table is a header naming the codec, followed by the verbs the controller
// sends it once the codec has answered with that vendor and device ID.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"

// The fields of PchHdaBlock that carry the list.
inline constexpr UINTN PchHdaVerbTableCountOffset = 0x20;
inline constexpr UINTN PchHdaVerbTableArrayOffset = 0x24;

// Both IDs of 0xFF tell the controller's code to match the table against any codec revision and
// any SDI line the codec answers on.
inline constexpr uint8_t VerbTableAnyRevision = 0xFF;
inline constexpr uint8_t VerbTableAnySdi = 0xFF;

struct VerbTableHeader {
  uint16_t VendorId;
  uint16_t DeviceId;
  uint8_t RevisionId;
  uint8_t SdiNumber;
  uint16_t VerbCount;  // 32-bit verbs that follow the header
};
static_assert(offsetof(VerbTableHeader, RevisionId) == 4);
static_assert(offsetof(VerbTableHeader, VerbCount) == 6);
static_assert(sizeof(VerbTableHeader) == 8);
