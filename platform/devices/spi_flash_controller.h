// The SPI flash controller's memory-mapped registers at 0xFE010000, where earlier firmware placed
// its BAR 0.
//
// Covers: the hardware-sequencing flash status word HSFSTS at +0x04, which the PCH policy reads for
// the flash-descriptor straps: bit 13 (FDOPSS) is 1 unless the descriptor-override pin strap is
// asserted, bit 14 (FDV) says the descriptor is valid, bit 15 (FLOCKDN) locks the flash
// configuration. Its value is a board setting.
// Leaves out: the controller's PCI function (0:31:5) and its BAR (the window is fixed), flash
// cycles (the control word at +0x06, the address and data registers), the protected ranges and
// the region registers; touching them is a guest error.
// Chosen: the status word is read-only here: its write-one-to-clear cycle bits and the lock
// belong to the flash cycles this model leaves out, so a write is reported. The default board's
// descriptor is valid, not overridden and not yet locked (0x6000).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine/address_space.h"
#include "platform/machine/device.h"
#include "platform/machine/mmio_register_block.h"

namespace platform {

class Machine;

class SpiFlashController final : public Device, public MmioHandler {
 public:
  static constexpr uint32_t Base = 0xFE010000;
  static constexpr uint32_t Size = 0x1000;
  static constexpr uint32_t StatusOffset = 0x04;
  static constexpr uint16_t StatusDescriptorOverrideStrap = 1u << 13;
  static constexpr uint16_t StatusDescriptorValid = 1u << 14;
  static constexpr uint16_t DefaultStatus = StatusDescriptorValid | StatusDescriptorOverrideStrap;

  explicit SpiFlashController(Machine& machine, uint16_t status = DefaultStatus);
  ~SpiFlashController() override;

  std::string_view Name() const override { return "SPI flash controller"; }
  uint32_t MmioRead(uint32_t offset, AccessWidth width) override;
  void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override;

  uint16_t Status() const { return static_cast<uint16_t>(registers_.Get(StatusOffset)); }
  // Whether software read the status word: the report says whether the straps were looked at.
  bool StatusRead() const { return statusRead_; }

 private:
  Machine& machine_;
  MmioRegisterBlock registers_;
  RegionId region_;
  bool statusRead_ = false;
};

}  // namespace platform
