// How a PCI device model appears to software: answering, hidden by firmware (configuration
// cycles read all ones although the hardware is there), or not on this board at all.
#pragma once

#include <cstdint>

namespace platform {

enum class DevicePresence : uint8_t { Visible, Hidden, Absent };

}  // namespace platform
