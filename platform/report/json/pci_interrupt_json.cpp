#include "platform/report/json/pci_interrupt_json.h"

namespace platform {

void WritePciInterruptEntry(JsonWriter& out, const PciInterruptEntryReport& entry) {
  out.BeginObject()
      .Field("device", entry.device)
      .Field("function", entry.function)
      .Field("pin", PciInterruptPinText(entry.pin))
      .Field("line", entry.line)
      .EndObject();
}

void WritePciInterrupts(JsonWriter& out, const PciInterruptReport& report) {
  if (!report.blockFound) {
    out.Value(nullptr);
    return;
  }
  out.BeginObject().Field("count", report.count);
  out.Key("entries").ArrayOf(report.entries, WritePciInterruptEntry);
  out.EndObject();
}

nlohmann::ordered_json PciInterruptEntryToJson(const PciInterruptEntryReport& entry) {
  return WrittenTree([&](JsonWriter& out) { WritePciInterruptEntry(out, entry); });
}

nlohmann::ordered_json PciInterruptsToJson(const PciInterruptReport& report) {
  return WrittenTree([&](JsonWriter& out) { WritePciInterrupts(out, report); });
}

}  // namespace platform
