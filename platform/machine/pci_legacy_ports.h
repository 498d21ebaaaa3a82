// Configuration mechanism #1: the address register at port 0xCF8 (bit 31 enable, bus 16-23,
// device 11-15, function 8-10, dword register 2-7) and the data window at 0xCFC-0xCFF, where the
// low two port bits select the byte inside the dword.
//
// Chosen behaviours: 0xCF8 answers only dword accesses (byte and word cycles there are reported
// and float, as on hosts where they pass to the LPC bus); bits 0-1 and 24-30 of the address
// register read back as 0; a data access with the enable bit clear floats and is reported.
#pragma once

#include <cstdint>

#include "platform/machine/guest_error_log.h"
#include "platform/machine/address_space.h"
#include "platform/machine/pci_config_space.h"

namespace platform {

class PciLegacyPorts final : public IoHandler {
 public:
  static constexpr uint16_t AddressPort = 0xCF8;
  static constexpr uint16_t DataPort = 0xCFC;
  static constexpr uint32_t Enable = 0x80000000;

  PciLegacyPorts(IoSpace& io, PciConfigSpace& pci, GuestErrorLog& errors);

  uint32_t IoRead(uint16_t offset, AccessWidth width) override;
  void IoWrite(uint16_t offset, AccessWidth width, uint32_t value) override;

  uint32_t Address() const { return address_; }

 private:
  bool Route(uint16_t offset, AccessWidth width, const char* direction, PciLocation* location, uint16_t* reg);

  PciConfigSpace& pci_;
  GuestErrorLog& errors_;
  uint32_t address_ = 0;
};

}  // namespace platform
