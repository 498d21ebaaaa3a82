// A PCI capability list laid into a function's configuration space: each capability's header word
// (ID, next pointer) at the board's offset, and for the bridge subsystem capability (ID 0x0D) the
// subsystem register behind it. The next pointers are the board's as given, so a list may end,
// run into an entry that ends it (ID 0xFF), loop or run long: the board describes what its
// hardware (or a broken one) holds, and the model does not repair it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/pci_function.h"

namespace platform {

inline constexpr uint8_t PciSubsystemCapabilityId = 0x0D;
inline constexpr uint16_t PciSubsystemCapabilityRegister = 4;  // from the capability's start

struct PciCapability {
  uint8_t offset = 0;
  uint8_t id = 0;
  uint8_t next = 0;
  bool operator==(const PciCapability&) const = default;
};

// Bytes of configuration space the capability's registers cover.
uint16_t CapabilitySpan(const PciCapability& capability);

// The registers of the list: a read-only header word per capability, and the writable subsystem
// dword of every capability 0x0D.
std::vector<PciRegister> CapabilityRegisters(std::span<const PciCapability> chain);

// Why the list cannot be laid out: an offset that is not dword aligned, registers that run past
// 0xFF, or two capabilities that overlap; nullopt when it can.
std::optional<std::string> CapabilityChainProblem(std::span<const PciCapability> chain);

}  // namespace platform
