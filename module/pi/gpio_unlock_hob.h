// GpioUnlockHob: the pads that must stay unlocked after PEI, published by this module for the
// board's later boot phases, which unlock nothing themselves and leave alone what it names. Its
// data is one entry per GPIO group and register index (every group of the PCH's group table in
// ascending group index, pad count / 32 + 1 entries each); a set bit names the pad of that bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"
#include "module/pi/guids.h"
#include "module/pi/hob.h"

struct PadUnlockEntry {
  uint32_t ConfigUnlockMask;  // pads whose configuration registers stay writable
  uint32_t OutputUnlockMask;  // pads whose output state stays writable
};
static_assert(offsetof(PadUnlockEntry, OutputUnlockMask) == 4);
static_assert(sizeof(PadUnlockEntry) == 8);

// Entries a HOB of this length holds.
constexpr UINTN PadUnlockEntryCount(uint16_t hobLength) {
  return hobLength < GuidHobDataOffset ? 0 : (hobLength - GuidHobDataOffset) / sizeof(PadUnlockEntry);
}
