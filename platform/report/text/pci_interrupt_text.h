// The PCI interrupt routing for people: one line per entry ("0x1C.2 INTC line 11"), and a line
// when the block claims more entries than it holds.
#pragma once

#include <string>

#include "platform/report/model/pci_interrupt_report.h"

namespace platform {

std::string PciInterruptsToText(const PciInterruptReport& report);

}  // namespace platform
