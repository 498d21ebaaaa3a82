// How the board leaves its GPIO pads at power-on, pad by pad; pads it does not name keep the
// reset state below. Named by group index in the selected group table and pad number, as the
// board's pad forms (pad:GROUP.PAD.FIELD=V) write them.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/devices/gpio_group_table.h"

namespace platform {

// Every pad leaves reset as a GPIO input that the host owns: GPIO mode, output buffer off, input
// buffer on, no event routing, not inverted, reset-domain code 0; no termination; host ownership
// with ACPI; no GPE, SMI or NMI enable; neither lock set; the pad seeing a low level.
inline constexpr uint32_t GpioResetDw0 = PadDw0TxDisable;
inline constexpr uint32_t GpioResetDw1 = 0;

struct GpioPadId {
  uint8_t group = 0;
  uint16_t pad = 0;
  auto operator<=>(const GpioPadId&) const = default;
};

struct GpioPadPreset {
  std::optional<uint32_t> dw0{};  // bit 1 (input state) is not stored: it follows `input`
  std::optional<uint32_t> dw1{};
  std::optional<uint8_t> owner{};  // PAD_OWN field, 0 = host
  std::optional<bool> hostOwn{};   // 1 = GPIO driver, 0 = ACPI
  std::optional<bool> input{};     // the level on the pad
  std::optional<bool> cfgLock{};
  std::optional<bool> txLock{};
  bool operator==(const GpioPadPreset&) const = default;
};

struct GpioSettings {
  std::map<GpioPadId, GpioPadPreset> pads;
};

// Why the settings cannot describe the pads of `table` (a group or pad it lacks), naming the first
// such pad; nullopt when every preset names a pad of that table.
std::optional<std::string> GpioPadSettingsProblem(const GpioSettings& settings, GpioTableId table);

}  // namespace platform
