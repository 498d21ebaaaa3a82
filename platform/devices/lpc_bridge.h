// The PCH's LPC bridge at 0:31:0.
//
// Covers: the type-0 header; its device ID is a board setting, and it is what tells the PCH apart
// (the module picks its GPIO group table and its per-series policy by the device-ID family).
// Leaves out: the bridge's own decode registers, which the LPC decode set-up programs, and the
// LPC bus behind it.
// Chosen: the default board carries a 0x4D80-family PCH (device ID 0x4D87).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine/device.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"

namespace platform {

class Machine;

class LpcBridge final : public Device {
 public:
  static constexpr PciLocation Location{PciBus(0), PciDeviceNumber(31), PciFunctionNumber(0)};
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t DefaultDeviceId = 0x4D87;

  LpcBridge(Machine& machine, uint16_t deviceId = DefaultDeviceId);
  ~LpcBridge() override;

  std::string_view Name() const override { return "LPC bridge 0:31:0"; }
  PciFunction& Function() { return function_; }

 private:
  Machine& machine_;
  PciFunction function_;
};

}  // namespace platform
