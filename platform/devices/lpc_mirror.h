// The copies of the LPC bridge's I/O decode registers that the PCH keeps behind port ID 0x88 of
// its sideband fabric (the DMI endpoint), so that cycles from the processor are routed to LPC by
// the same ranges the bridge at 0:31:0 decodes.
//
// Covers: the I/O decode ranges at 0x2770 and the decode enables at 0x2774 (16 bits each) and the
// four generic decode ranges at 0x2730, 0x2734, 0x2738 and 0x273C (32 bits), with the writable
// bits of the bridge's own registers, reached through the private-register window
// (0xFD882730...) and by private-control read and write messages. Reset values are a board setting,
// as for the bridge.
// Leaves out: the rest of the endpoint's registers (touching one is a guest error) and any
// routing: nothing behind LPC answers.
// Chosen: the copies are registers of their own: a write here does not reach the bridge, and a
// write to the bridge does not reach here, so firmware has to program both (a board whose
// copies disagree decodes differently for the processor and for the bridge). Window accesses
// take each register's own width only; messages address a register by its offset (a 16-bit
// register reads 0 in its upper half and takes the low half of the data); memory, configuration
// and GPIO messages are not supported by this endpoint (response 1).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/devices/lpc_decode_registers.h"
#include "platform/devices/sideband_target.h"
#include "platform/machine/device.h"
#include "platform/machine/mmio_register_block.h"

namespace platform {

class Machine;

class LpcMirror final : public Device, public SidebandTarget {
 public:
  static constexpr uint8_t PortId = 0x88;
  static constexpr uint16_t IoDecodeOffset = 0x2770;
  static constexpr uint16_t DecodeEnablesOffset = 0x2774;
  static constexpr uint16_t GenericRangeOffset = 0x2730;  // range i at 0x2730 + 4 * i

  explicit LpcMirror(Machine& machine, const LpcDecodeValues& decodes = {});

  std::string_view Name() const override { return "LPC decode mirror (port 0x88)"; }
  // The registers as they stand (host side).
  LpcDecodeValues Decodes() const;

  uint32_t WindowRead(uint16_t offset, AccessWidth width) override;
  void WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) override;
  SidebandResponse PrivateControlRead(uint64_t offset, uint32_t& data) override;
  SidebandResponse PrivateControlWrite(uint64_t offset, uint32_t data) override;

 private:
  MmioRegisterBlock registers_;
};

}  // namespace platform
