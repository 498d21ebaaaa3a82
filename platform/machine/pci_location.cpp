/*
 * Formats the three numbers in decimal, without padding, separated by colons.
 */
#include "platform/machine/pci_location.h"

#include <fmt/format.h>

namespace platform {

std::string PciLocation::Text() const {
  return fmt::format("{}:{}:{}", bus.value, device.value, function.value);
}

}  // namespace platform
