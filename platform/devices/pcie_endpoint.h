// The device behind a PCI Express root port: one function at device 0 of the port's secondary
// bus, which answers only while the port's link is up and its bus numbers forward that bus.
//
// Covers: the type-0 header registers a probe or a capability walk reads (IDs, command, status
// with its capability-list bit, class, header type, subsystem, capability pointer) and the
// capability area 0x40-0xFF, laid out from the board's list: each entry's ID and next pointer, the
// last entry's next pointer as the board gives it (0 ends the list; another value makes it loop or
// lead anywhere), every other byte 0.
// Leaves out: BARs, the capabilities' own registers and everything a driver uses.
// Chosen: the ID registers drop writes silently, because the link check writes a pattern over them
// before it reads the vendor ID back; every read of the vendor ID is counted, so the port can tell
// when its device answered.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/pci_function.h"

namespace platform {

struct PcieCapabilityEntry {
  uint8_t offset;  // 0x40-0xFC, a multiple of 4
  uint8_t id;
  bool operator==(const PcieCapabilityEntry&) const = default;
};

struct PcieEndpointSettings {
  uint16_t vendorId = 0x8086;
  uint16_t deviceId = 0x2723;
  uint32_t classRevision = 0x02800000;  // network controller, other
  // Power management, MSI and the PCI Express capability, linked in this order.
  std::vector<PcieCapabilityEntry> capabilities = {{0x40, 0x01}, {0x50, 0x05}, {0x70, 0x10}};
  uint8_t lastNext = 0;  // the last entry's next pointer
  bool operator==(const PcieEndpointSettings&) const = default;
};

inline constexpr uint8_t PcieCapabilityAreaStart = 0x40;
inline constexpr uint16_t PcieCapabilityAreaEnd = 0x100;
inline constexpr uint16_t PcieCapabilityPointerOffset = 0x34;

// Why a capability list cannot be laid out (an offset outside 0x40-0xFC or not a multiple of 4,
// two entries at one offset), or an empty string.
std::string PcieCapabilityProblem(const std::vector<PcieCapabilityEntry>& capabilities);

class PcieEndpoint {
 public:
  PcieEndpoint(std::string name, const PcieEndpointSettings& settings);

  PciFunction& Function() { return function_; }
  const PcieEndpointSettings& Settings() const { return settings_; }
  // Called on every guest read of the vendor ID.
  void SetVendorIdReadHook(std::function<void()> hook) { onVendorIdRead_ = std::move(hook); }

 private:
  PcieEndpointSettings settings_;
  PciFunction function_;
  std::function<void()> onVendorIdRead_;
};

}  // namespace platform
