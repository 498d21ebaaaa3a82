#include "platform/report/json/pci_interrupt_json.h"

#include <fmt/format.h>

namespace platform {

using json = nlohmann::ordered_json;

json PciInterruptEntryToJson(const PciInterruptEntryReport& entry) {
  json out;
  out["device"] = entry.device;
  out["function"] = entry.function;
  out["pin"] = PciInterruptPinText(entry.pin);
  out["line"] = entry.line;
  return out;
}

json PciInterruptsToJson(const PciInterruptReport& report) {
  if (!report.blockFound) return json(nullptr);
  json out;
  out["count"] = report.count;
  json entries = json::array();
  for (const PciInterruptEntryReport& entry : report.entries) entries.push_back(PciInterruptEntryToJson(entry));
  out["entries"] = entries;
  return out;
}

}  // namespace platform
