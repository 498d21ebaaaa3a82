// The GPIO pads as a boot leaves them: every pad whose registers differ from what the board gave
// at power-on, the lock counts over all pads, and the GPIO unlock HOB decoded entry by entry.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/devices/gpio_community.h"

namespace platform {

struct GpioPadReport {
  uint8_t group = 0;
  uint16_t pad = 0;
  // The module's name for the pad: pad number in bits 0-8, group index in 16-20, chipset code in
  // 24-27.
  uint32_t padRef = 0;
  GpioPadRegisters before;  // at power-on
  GpioPadRegisters after;   // at the end of the boot
  bool operator==(const GpioPadReport&) const = default;
};

// The configuration-locked pads and the others.
struct GpioLockCounts {
  uint32_t locked = 0;
  uint32_t unlocked = 0;
  bool operator==(const GpioLockCounts&) const = default;
};

// One 8-byte entry of the unlock HOB: the pads of one group register that later phases must find
// unlocked. group and registerIndex are absent for an entry past the table's layout.
struct GpioUnlockEntryReport {
  std::optional<uint8_t> group;
  std::optional<uint16_t> registerIndex;
  uint32_t configUnlock = 0;
  uint32_t outputUnlock = 0;
  bool operator==(const GpioUnlockEntryReport&) const = default;
};

struct GpioReport {
  std::optional<GpioTableId> table;  // absent when the board has no GPIO communities (no P2SB)
  std::vector<GpioPadReport> pads;   // by group, then pad
  GpioLockCounts counts;
  std::optional<std::vector<GpioUnlockEntryReport>> unlockHob;  // absent when the module made none
  bool operator==(const GpioReport&) const = default;
};

}  // namespace platform
