/*
 * Checks the board's pad presets against a group table by walking them in map order, group first
 * and then pad, and stops at the first mismatch.
 */
#include "platform/devices/gpio_pad_settings.h"

#include <fmt/format.h>

namespace platform {

std::optional<std::string> GpioPadSettingsProblem(const GpioSettings& settings, GpioTableId table) {
  const auto groups = GpioGroups(table);
  for (const auto& [id, preset] : settings.pads) {
    if (id.group >= groups.size())
      return fmt::format("pad {}.{}: GPIO table {} has groups 0 to {} only", id.group, id.pad,
                         GpioTableLetter(table), groups.size() - 1);
    // Pads count from 0, so a group of 24 accepts pad 23 and refuses pad 24.
    const uint16_t pads = groups[id.group].padCount;
    if (id.pad >= pads)
      return fmt::format("pad {}.{}: group {} of GPIO table {} has pads 0 to {} only", id.group, id.pad, id.group,
                         GpioTableLetter(table), pads - 1);
  }
  return std::nullopt;
}

}  // namespace platform
