// The PCI interrupt routing for machines: the report's key "pciInterrupts", null without
// PchInterruptBlock, else {"count", "entries": [{"device", "function", "pin", "line"}]}; device,
// function and line as numbers (line 255: not routed), pin "INTA" to "INTD" ("none" for 0, 0x-hex
// for another value).
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/pci_interrupt_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WritePciInterruptEntry(JsonWriter& out, const PciInterruptEntryReport& entry);
void WritePciInterrupts(JsonWriter& out, const PciInterruptReport& report);

nlohmann::ordered_json PciInterruptEntryToJson(const PciInterruptEntryReport& entry);
nlohmann::ordered_json PciInterruptsToJson(const PciInterruptReport& report);

}  // namespace platform
