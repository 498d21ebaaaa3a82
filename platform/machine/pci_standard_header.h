// The type-0 header registers that every modelled PCI function carries, declared once: a model
// gives its identity and appends its own registers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/machine/pci_function.h"

namespace platform {

inline constexpr uint16_t PciStatusOffset = 0x06;
inline constexpr uint16_t PciClassRevisionOffset = 0x08;
inline constexpr uint16_t PciHeaderTypeDwordOffset = 0x0C;
inline constexpr uint16_t PciSubsystemOffset = 0x2C;
// The 64 bytes every header layout defines; capability entries start at or above this.
inline constexpr uint16_t PciHeaderEnd = 0x40;
inline constexpr uint16_t PciCommandIoSpace = 1u << 0;
inline constexpr uint16_t PciCommandBusMaster = 1u << 2;
inline constexpr uint8_t PciHeaderMultiFunction = 0x80;

struct PciHeaderIdentity {
  uint16_t vendorId;
  uint16_t deviceId;
  uint32_t classRevision;  // class code in bits 8-31, revision in bits 0-7
  uint8_t headerType = 0;  // bit 7: the device has more functions
  uint16_t status = 0;
  uint16_t command = 0;                                             // at reset
  uint16_t commandWritable = PciCommandMemorySpace | PciCommandBusMaster;  // decode bits the model honours
  uint32_t subsystem = 0;  // subsystem ID in bits 16-31, subsystem vendor in bits 0-15
};

inline constexpr size_t PciStandardHeaderRegisters = 7;

// The header alone, for a function whose own registers are not modelled yet.
constexpr std::array<PciRegister, PciStandardHeaderRegisters> StandardHeader(const PciHeaderIdentity& id) {
  return {{
      {PciVendorIdOffset, AccessWidth::Word, id.vendorId, 0x0000, "VID"},
      {PciDeviceIdOffset, AccessWidth::Word, id.deviceId, 0x0000, "DID"},
      {PciCommandOffset, AccessWidth::Word, id.command, id.commandWritable, "PCICMD"},
      {PciStatusOffset, AccessWidth::Word, id.status, 0x0000, "PCISTS"},
      {PciClassRevisionOffset, AccessWidth::Dword, id.classRevision, 0x00000000, "RID_CC"},
      {PciHeaderTypeDwordOffset, AccessWidth::Dword, uint32_t{id.headerType} << 16, 0x00000000, "HTYPE"},
      // Written by the board firmware, which names the board there for the OS's drivers.
      {PciSubsystemOffset, AccessWidth::Dword, id.subsystem, 0xFFFFFFFF, "SS"},
  }};
}

// The header first, then the model's own registers.
template <size_t N>
constexpr std::array<PciRegister, PciStandardHeaderRegisters + N> WithStandardHeader(const PciHeaderIdentity& id,
                                                                                      const PciRegister (&own)[N]) {
  std::array<PciRegister, PciStandardHeaderRegisters + N> registers{};
  const auto header = StandardHeader(id);
  for (size_t i = 0; i < PciStandardHeaderRegisters; ++i) registers[i] = header[i];
  for (size_t i = 0; i < N; ++i) registers[PciStandardHeaderRegisters + i] = own[i];
  return registers;
}

}  // namespace platform
