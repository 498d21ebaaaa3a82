// The High Definition Audio controller at 0:31.3, which carries the board's ALC256 codec.
//
// Covers: presence (absent: the slot reads all ones), the type-0 header IDs and class (an HDA
// audio device, 04 03 00), and the subsystem register at 0x2C that the board firmware writes and
// the OS's audio driver reads to tell the board.
// Leaves out: the controller's BARs and its link, stream and codec-command registers; the codec
// itself (its verbs are sent by the silicon code's HDA initialisation after this module, from the
// verb tables of PchHdaBlock, which the report decodes from the block).
// Chosen: a 0x4D80-family part (device ID 0x4DC8), present on the default board; its subsystem
// register reads 0 until firmware writes it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine/device.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"

namespace platform {

class Machine;

class HdaController final : public Device {
 public:
  static constexpr PciLocation Location{PciBus(0), PciDeviceNumber(31), PciFunctionNumber(3)};
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t DeviceId = 0x4DC8;

  explicit HdaController(Machine& machine);
  ~HdaController() override;

  std::string_view Name() const override { return "HDA controller 0:31:3"; }
  PciFunction& Function() { return function_; }

 private:
  Machine& machine_;
  PciFunction function_;
};

}  // namespace platform
