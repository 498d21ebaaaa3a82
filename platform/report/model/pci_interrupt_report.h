// The PCI interrupt routing a boot leaves for the silicon code: PchInterruptBlock's entries,
// device, function, interrupt pin and line, as the block holds them after the policy update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report/model/policy_report.h"

namespace platform {

struct PciInterruptEntryReport {
  uint8_t device = 0;
  uint8_t function = 0;
  uint8_t pin = 0;   // 1 INTA ... 4 INTD
  uint8_t line = 0;  // 0xFF: not routed
  bool operator==(const PciInterruptEntryReport&) const = default;
};

struct PciInterruptReport {
  bool blockFound = false;  // PchInterruptBlock in the post-memory table
  uint8_t count = 0;        // the block's entry count as stored
  // The first count entries, as far as the block holds them.
  std::vector<PciInterruptEntryReport> entries;
  bool operator==(const PciInterruptReport&) const = default;
};

PciInterruptReport DecodePciInterrupts(const PolicyReport& policy);

// "INTA" to "INTD"; "none" for 0 and 0x-hex for any other value.
std::string PciInterruptPinText(uint8_t pin);
// "0x1C.2 INTC line 11"; "no line" for line 0xFF.
std::string PciInterruptEntryText(const PciInterruptEntryReport& entry);

}  // namespace platform
