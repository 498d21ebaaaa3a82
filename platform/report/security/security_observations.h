// What the security summary looks at beyond the captured report: the board values that decide
// each item (Setup bytes, the SMM set-up's SMRAM descriptors, preset registers) and what the
// platform itself saw of the boot (lock bits of every pad, SMRR registers, the ME and trace-hub
// registers, the red zones behind every allocation, flash reads outside every volume). Plain data,
// so that a check can be run on values a test chose.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/board/board_description.h"
#include "platform/devices/flash_window.h"
#include "platform/pei/memory_arena.h"
#include "platform/report/model/cache_map.h"

namespace platform {

// A pad whose configuration or output lock is clear at the end of the boot.
struct UnlockedPadObservation {
  uint8_t group = 0;
  uint16_t pad = 0;
  uint32_t padRef = 0;
  bool configUnlocked = false;
  bool outputUnlocked = false;
};

struct TraceHubObservation {
  bool present = false;
  uint32_t status = 0;  // the word at +0xE0; bit 24 in use
};

// An allocation the module got from the PEI core, for the checks of what parsers produced.
struct AllocationObservation {
  MemoryArena::AllocationKind kind = MemoryArena::AllocationKind::Pool;
  uint64_t address = 0;
  uint64_t size = 0;
};

struct SecurityObservations {
  EFI_BOOT_MODE bootMode = BOOT_WITH_FULL_CONFIGURATION;
  // The variables the items name, as the board stores them (the values every read of the boot saw).
  std::vector<BoardVariable> variables;

  bool gpioPresent = false;  // a GPIO community the pads could be read from
  std::vector<UnlockedPadObservation> unlockedPads;

  // FlashRegionPpi's answer for region 1, the BIOS region, when the flash module was there.
  std::optional<BoardDescription::FlashRegion> biosRegion;

  std::vector<BoardDescription::SmramDescriptor> smram;  // none without the SMRAM descriptor HOB
  uint64_t mtrrCapability = 0;                          // MSR 0xFE: bit 11 SMRR supported
  uint64_t smrrBase = 0;                                // MSR 0x1F2
  uint64_t smrrMask = 0;                                // MSR 0x1F3: bit 11 valid
  // The memory-type map the processor has at the end of PEI, whoever wrote the MTRRs.
  std::vector<CacheMapRange> cacheMap;

  bool mePresent = false;
  uint32_t meStatus6C = 0;
  uint8_t meOverrideRegister = 0;  // the byte at 0xFE001024
  std::array<TraceHubObservation, 2> traceHubs{};

  std::vector<MemoryArena::GuardBreach> guardBreaches;
  bool guarded = false;  // the boot ran with red zones
  std::vector<AllocationObservation> allocations;
  uint64_t flashOutsideReads = 0;
  std::vector<FlashOutsideRead> firstFlashOutsideReads;
  bool flashObserved = false;
};

// The byte of a stored variable, none when the variable or the offset is not there.
std::optional<uint8_t> VariableByte(const SecurityObservations& observations, const std::string& variable, uint32_t offset);

}  // namespace platform
