// A PCI Express controller of the PCH as a sideband endpoint: each holds four root ports (port IDs
// 0x80 for root ports 0-3 and 0x81 for 4-7) and decides which PCI function of device 28 each of
// them answers as.
//
// Covers: the port configuration register at offset 0 (32 bits): the function number of the
// controller's port k in bits 4k to 4k+2, reached through the private-register window
// (0xFD800000, 0xFD810000) and by private-control read messages.
// Leaves out: every other register of the controller (touching one through the window is a guest
// error; a message to one is unsuccessful), and lane configuration.
// Chosen: earlier firmware has set the function numbers and locked them, so the register is
// read-only here: a write is a guest error (a message write is unsuccessful) and changes nothing.
// The numbers come from the board.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/devices/sideband_target.h"
#include "platform/machine/device.h"
#include "platform/machine/mmio_register_block.h"

namespace platform {

class Machine;

class RootPortController final : public Device, public SidebandTarget {
 public:
  static constexpr uint8_t FirstPortId = 0x80;
  static constexpr unsigned PortsPerController = 4;
  static constexpr uint16_t PortConfigurationOffset = 0x0000;

  // The controller of root ports 4·index to 4·index + 3; functions[k] is its port k's function.
  RootPortController(Machine& machine, unsigned index, const std::array<uint8_t, PortsPerController>& functions);

  std::string_view Name() const override { return name_; }
  uint8_t PortId() const { return static_cast<uint8_t>(FirstPortId + index_); }
  uint32_t PortConfiguration() const { return registers_.Get(PortConfigurationOffset); }

  uint32_t WindowRead(uint16_t offset, AccessWidth width) override;
  void WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) override;
  SidebandResponse PrivateControlRead(uint64_t offset, uint32_t& data) override;

 private:
  unsigned index_;
  std::string name_;
  MmioRegisterBlock registers_;
};

// The register value that gives port k of a controller functions[k].
uint32_t RootPortConfigurationValue(const std::array<uint8_t, RootPortController::PortsPerController>& functions);

}  // namespace platform
