// The integrated wireless function (CNVi Wi-Fi) at 0:20:3.
//
// Covers: presence (absent: the slot reads all ones, which is how the board set-up tells a board
// with the wireless module from one without) and the type-0 header IDs and class.
// Leaves out: the function's BAR, its power management and everything the wireless driver uses.
// Chosen: a 0x4D80-family part (device ID 0x4DF0). The default board has none (its wireless card
// is a discrete one), so the slot reads all ones until the board says otherwise.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine/device.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"

namespace platform {

class Machine;

class CnviWifi final : public Device {
 public:
  static constexpr PciLocation Location{PciBus(0), PciDeviceNumber(20), PciFunctionNumber(3)};
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t DeviceId = 0x4DF0;

  explicit CnviWifi(Machine& machine);
  ~CnviWifi() override;

  std::string_view Name() const override { return "CNVi wireless 0:20:3"; }
  PciFunction& Function() { return function_; }

 private:
  Machine& machine_;
  PciFunction function_;
};

}  // namespace platform
