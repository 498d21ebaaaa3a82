// CrashLogHob: the PMC crash log of the previous boot, copied out of the PMC's shared SRAM into
// boot-services pages by this module. Later phases (the crash-log reporter) find the copies only
// through this HOB: one entry per captured region, in region order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"
#include "module/pi/guids.h"
#include "module/pi/hob.h"

struct CrashLogHobEntry {
  uint64_t Address;   // physical address of the copy
  uint32_t Size;      // bytes in the copy
  uint32_t Reserved;  // left as the HOB's memory held it
};
static_assert(offsetof(CrashLogHobEntry, Size) == 8);
static_assert(sizeof(CrashLogHobEntry) == 16);

// Entries a HOB of this length holds.
constexpr UINTN CrashLogEntryCount(uint16_t hobLength) {
  return hobLength < GuidHobDataOffset ? 0 : (hobLength - GuidHobDataOffset) / sizeof(CrashLogHobEntry);
}
