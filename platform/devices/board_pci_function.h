// A PCI function the board describes in its own terms, for the system-agent and PCH functions that
// no device model of their own covers: graphics, the PEG and PCH root ports' neighbours, USB,
// serial I/O, SATA, SMBus and the like, which the module only names in its subsystem-ID tables.
//
// Covers: the type-0 header IDs, class and header type the board gives; the subsystem register at
// 0x2C (writable: the board firmware names the board there); the status register's capability
// bit, the capability pointer (0x34, or 0x14 for a CardBus layout) and a capability list as the
// board gives it (pci_capability_chain.h), including the subsystem register of a bridge's
// capability 0x0D; a bridge layout (header type 1) keeps its 0x2C as the prefetchable base's
// upper half, a plain writable dword.
// Leaves out: BARs, bus numbers and windows of bridges, power management, interrupts and every
// register a driver of the function would use; touching them is a guest error.
// Chosen: without a status the capability bit is set exactly when the list is not empty; without a
// pointer the list starts at its first capability. Both may be given to describe a broken part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/device.h"
#include "platform/machine/pci_capability_chain.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"

namespace platform {

class Machine;

inline constexpr uint8_t PciHeaderLayoutBridge = 1;
inline constexpr uint8_t PciHeaderLayoutCardBus = 2;
inline constexpr uint16_t PciStatusCapabilityList = 1u << 4;

struct BoardPciFunctionSettings {
  uint8_t bus = 0;
  uint8_t device = 0;
  uint8_t function = 0;
  std::string name;  // what the function is, for logs and reports
  uint16_t vendorId = 0x8086;
  uint16_t deviceId = 0;
  uint32_t classRevision = 0;  // class code in bits 8-31, revision in bits 0-7
  uint8_t headerType = 0;      // layout in bits 0-6, multi-function in bit 7
  uint32_t subsystem = 0;      // 0x2C at reset
  std::optional<uint16_t> status;
  std::optional<uint8_t> capabilityPointer;
  std::vector<PciCapability> capabilities;
  bool operator==(const BoardPciFunctionSettings&) const = default;

  PciLocation Location() const {
    return PciLocation(PciBus(bus), PciDeviceNumber(device), PciFunctionNumber(function));
  }
  uint16_t StatusValue() const;
  uint8_t CapabilityPointerValue() const;
  uint16_t CapabilityPointerOffset() const;  // 0x34, or 0x14 for a CardBus layout
};

// Why the function cannot be modelled (device above 31, function above 7, a capability list that
// cannot be laid out or that overlaps the header's registers); nullopt when it can.
std::optional<std::string> BoardPciFunctionProblem(const BoardPciFunctionSettings& settings);

class BoardPciFunction final : public Device {
 public:
  // The settings must have no problem.
  BoardPciFunction(Machine& machine, BoardPciFunctionSettings settings);
  ~BoardPciFunction() override;

  std::string_view Name() const override { return name_; }
  const BoardPciFunctionSettings& Settings() const { return settings_; }
  PciFunction& Function() { return function_; }

 private:
  Machine& machine_;
  BoardPciFunctionSettings settings_;
  std::string name_;
  std::vector<PciRegister> registers_;
  PciFunction function_;
};

}  // namespace platform
