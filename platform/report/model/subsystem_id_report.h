// The subsystem IDs a boot programmed: every PCI function whose subsystem register the boot wrote
// through the configuration window, with where that register is and what it holds at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SubsystemIdReport {
  std::string function;  // "0:2.0"
  std::string name;      // the model's name
  uint16_t offset = 0;   // of the subsystem register
  uint32_t value = 0;    // subsystem vendor ID in bits 0-15, subsystem ID in bits 16-31
  uint32_t writes = 0;   // how often the boot wrote it
  bool operator==(const SubsystemIdReport&) const = default;
};

// "0x7270:0x8086 at 0x2C (written 2 times)".
std::string SubsystemIdText(const SubsystemIdReport& entry);

}  // namespace platform
