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

// Fields of one 32-bit codec command: codec address in bits 28-31, node in bits 20-27, then
// either a 12-bit verb with an 8-bit payload or a 4-bit verb with a 16-bit payload. The 4-bit
// verbs are those whose top nibble of the 12-bit field is not 0x7 or 0xF.
constexpr uint32_t VerbNode(uint32_t verb) { return (verb >> 20) & 0xFF; }
constexpr uint32_t VerbCodecAddress(uint32_t verb) { return verb >> 28; }
constexpr bool VerbHasLongPayload(uint32_t verb) {
  const uint32_t nibble = (verb >> 16) & 0xF;
  return nibble != 0x7 && nibble != 0xF;
}
