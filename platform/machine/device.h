// Base of every device model installed on a Machine. The machine owns its devices and destroys
// them before its buses, so a device may keep plain references to the machine for its lifetime;
// a device gives back the port ranges, memory regions and configuration slots it claimed when it
// is destroyed.
#pragma once

#include <string_view>

namespace platform {

class Device {
 public:
  virtual ~Device() = default;
  virtual std::string_view Name() const = 0;
};

}  // namespace platform
