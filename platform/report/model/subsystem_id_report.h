// The subsystem IDs a boot programmed: every PCI function whose subsystem register the boot wrote
// through the configuration window, with where that register is and what it holds at the end. The
// register is found here, apart from the module, by the PCI rules: a PCI-to-PCI bridge keeps it
// behind its subsystem capability (0x0D) when it has one past the header, any other function at
// 0x2C; a capability list is followed at most 48 entries, as many as the space can hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Machine;

struct SubsystemIdReport {
  std::string function;  // "0:2.0"
  std::string name;      // the model's name
  uint16_t offset = 0;   // of the subsystem register
  uint32_t value = 0;    // subsystem vendor ID in bits 0-15, subsystem ID in bits 16-31
  uint32_t writes = 0;   // how often the boot wrote it
  bool operator==(const SubsystemIdReport&) const = default;
};

// In bus, device and function order.
std::vector<SubsystemIdReport> CaptureSubsystemIds(const Machine& machine);

// "0x7270:0x8086 at 0x2C (written 2 times)".
std::string SubsystemIdText(const SubsystemIdReport& entry);

}  // namespace platform
