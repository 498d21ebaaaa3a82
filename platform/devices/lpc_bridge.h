// The PCH's LPC bridge at 0:31:0.
//
// Covers: the type-0 header; its device ID is a board setting, and it is what tells the PCH apart
// (the module picks its GPIO group table and its per-series policy by the device-ID family). The
// I/O decode registers the Super I/O set-up programs: 0x80 I/O decode ranges and 0x82 decode
// enables (16 bits each), 0x84, 0x88, 0x8C and 0x90 the four generic decode ranges (32 bits),
// with the writable bits of the hardware; reserved bits read 0 and keep 0. Their reset values are
// a board setting (what earlier firmware opened).
// Leaves out: the LPC bus behind the bridge (a cycle to an opened range goes nowhere here), the
// other LPC registers (BIOS control, the eSPI registers), and the copies of the decode registers
// in the PCH's private space, which are a model of their own (lpc_mirror): the bridge does not
// forward writes to them, so firmware has to program both, as on the hardware.
// Chosen: the default board carries a 0x4D80-family PCH (device ID 0x4D87) with every decode
// closed.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/devices/lpc_decode_registers.h"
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
  static constexpr uint16_t IoDecodeOffset = 0x80;
  static constexpr uint16_t DecodeEnablesOffset = 0x82;
  static constexpr uint16_t GenericRangeOffset = 0x84;  // range i at 0x84 + 4 * i

  LpcBridge(Machine& machine, uint16_t deviceId = DefaultDeviceId, const LpcDecodeValues& decodes = {});
  ~LpcBridge() override;

  std::string_view Name() const override { return "LPC bridge 0:31:0"; }
  PciFunction& Function() { return function_; }
  // The decode registers as they stand (host side).
  LpcDecodeValues Decodes() const;

 private:
  Machine& machine_;
  PciFunction function_;
};

}  // namespace platform
