// What a board chooses about the PEI core it boots on.
#pragma once

#include <cstdint>

#include "module/pi/boot_mode.h"

namespace platform {

// What a client board's PEI core has once memory is up: enough that the largest reservations the
// policy update makes (a 64 MiB per-thread region, a 64 MiB trace-hub buffer, each aligned to its
// own size) fit several times. Pages nobody allocates cost the host nothing.
inline constexpr uint32_t DefaultPermanentMemorySize = 0x10000000;  // 256 MiB
inline constexpr uint32_t DefaultHobListSize = 0x10000;
// A board may choose any whole number of pages from the HOB list's own region up to 2 GiB: the host
// is an IA-32 process whose 4 GiB also hold the program, its libraries and, under
// AddressSanitizer, 512 MiB of shadow.
inline constexpr uint32_t MinPermanentMemorySize = DefaultHobListSize;
inline constexpr uint32_t MaxPermanentMemorySize = 0x80000000;

struct PeiCoreSettings {
  EFI_BOOT_MODE bootMode = BOOT_WITH_FULL_CONFIGURATION;

  // Temporary-RAM stack the module and every notification callback run on; rounded up to whole
  // 4 KiB pages so that the guard page below it catches an overflow at once.
  uint32_t stackSize = 0x10000;

  // Permanent memory handed out as HOB list, pool and pages. Pages come from the top down, pool
  // from the bottom up, as a PEI core hands out the free range between them.
  uint32_t memorySize = DefaultPermanentMemorySize;
  // Bytes at the bottom of that memory that hold the HOB list (PHIT to end-of-list HOB).
  uint32_t hobListSize = DefaultHobListSize;
  // Largest pool request: pool is described by a HOB, whose 16-bit length bounds it.
  uint32_t poolLimit = 0xFFF8;
  // Red zones behind every pool buffer and page run (memory_arena.h), checked after the boot.
  bool allocationGuards = false;

  // Capacities of the PPI database; an install or registration beyond them fails with
  // EFI_OUT_OF_RESOURCES, as a core with fixed-size tables does.
  uint32_t maxPpis = 128;
  uint32_t maxNotifications = 64;

  // The core's 32-byte records of the firmware volumes it knows, and the one whose volume holds
  // the module being dispatched.
  uint32_t volumeRecordCount = 4;
  uint32_t dispatchedVolume = 0;
};

}  // namespace platform
