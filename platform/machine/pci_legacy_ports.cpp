/*
 * Implements indirect configuration access through an address port and a data port. A dword
 * written to the address register is latched in address_; later data accesses are routed by Route
 * to the location and register it selects. The address persists between data accesses, so the
 * guest must set it before touching data.
 */
#include "platform/machine/pci_legacy_ports.h"

#include <fmt/format.h>

namespace platform {

namespace {
// Bits outside this mask are dropped on write, so writing 0xFFFFFFFF reads back as 0x80FFFFFC.
constexpr uint32_t AddressWritable = 0x80FFFFFC;
constexpr uint16_t DataOffset = PciLegacyPorts::DataPort - PciLegacyPorts::AddressPort;
}  // namespace

// The 8 ports cover both registers, with offsets from DataOffset up belonging to data.
PciLegacyPorts::PciLegacyPorts(IoSpace& io, PciConfigSpace& pci, GuestErrorLog& errors) : pci_(pci), errors_(errors) {
  io.Map(AddressPort, 8, *this, "PCI configuration ports");
}

// Fills location and reg only when it returns true; on false the error is already reported and the
// caller must not forward the cycle.
bool PciLegacyPorts::Route(uint16_t offset, AccessWidth width, const char* direction, PciLocation* location,
                           uint16_t* reg) {
  // The port chooses the byte within the selected dword. With 0x04 in the low address byte, a word
  // at data port + 2 reaches register 0x06, while a dword there is misaligned.
  const uint16_t byte = static_cast<uint16_t>(offset - DataOffset);
  if (!IsNaturallyAligned(byte, width)) {
    errors_.Report(fmt::format("config data {} of {} bytes at port 0x{:04X} is misaligned", direction, Bytes(width),
                               AddressPort + offset));
    return false;
  }
  if ((address_ & Enable) == 0) {
    errors_.Report(fmt::format("config data {} at port 0x{:04X} with the enable bit of 0xCF8 clear", direction,
                               AddressPort + offset));
    return false;
  }
  *location = PciLocation(PciBus(static_cast<uint8_t>(address_ >> 16)), PciDeviceNumber(static_cast<uint8_t>(address_ >> 11)),
                          PciFunctionNumber(static_cast<uint8_t>(address_ >> 8)));
  *reg = static_cast<uint16_t>((address_ & 0xFC) | byte);
  return true;
}

uint32_t PciLegacyPorts::IoRead(uint16_t offset, AccessWidth width) {
  if (offset < DataOffset) {
    // Narrower accesses, or ones starting inside the address register, are reported and never
    // reach address_ or configuration space.
    if (offset != 0 || width != AccessWidth::Dword) {
      errors_.Report(fmt::format("{}-byte read of port 0x{:04X}: the configuration address register takes dwords only",
                                 Bytes(width), AddressPort + offset));
      return static_cast<uint32_t>(AllOnes(width));
    }
    return address_;
  }
  // Starting values only; Route overwrites them before they are used.
  PciLocation location(PciBus(0), PciDeviceNumber(0), PciFunctionNumber(0));
  uint16_t reg = 0;
  if (!Route(offset, width, "read", &location, &reg)) return static_cast<uint32_t>(AllOnes(width));
  return pci_.Read(location, reg, width);
}

void PciLegacyPorts::IoWrite(uint16_t offset, AccessWidth width, uint32_t value) {
  if (offset < DataOffset) {
    if (offset != 0 || width != AccessWidth::Dword) {
      errors_.Report(fmt::format("{}-byte write of port 0x{:04X}: the configuration address register takes dwords only",
                                 Bytes(width), AddressPort + offset));
      return;
    }
    // Latching the address causes no configuration cycle; the enable bit is checked when data is
    // accessed.
    address_ = value & AddressWritable;
    return;
  }
  PciLocation location(PciBus(0), PciDeviceNumber(0), PciFunctionNumber(0));
  uint16_t reg = 0;
  if (Route(offset, width, "write", &location, &reg)) pci_.Write(location, reg, width, value);
}

}  // namespace platform
