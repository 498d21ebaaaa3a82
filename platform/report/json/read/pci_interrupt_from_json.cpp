#include "platform/report/json/read/section_from_json.h"

namespace platform {
namespace {

uint8_t PinOf(const JsonField& field) {
  const std::string text = field.String();
  for (unsigned pin = 0; pin <= 4; ++pin)
    if (text == PciInterruptPinText(static_cast<uint8_t>(pin))) return static_cast<uint8_t>(pin);
  // Any other pin value is written in 0x-hex.
  return field.Number<uint8_t>();
}

}  // namespace

PciInterruptReport PciInterruptsFromJson(const JsonField& pciInterrupts) {
  PciInterruptReport report;
  if (pciInterrupts.IsNull()) return report;
  report.blockFound = true;
  report.count = pciInterrupts["count"].Number<uint8_t>();
  for (const JsonField& entry : pciInterrupts["entries"].Items())
    report.entries.push_back({entry["device"].Number<uint8_t>(), entry["function"].Number<uint8_t>(), PinOf(entry["pin"]),
                              entry["line"].Number<uint8_t>()});
  return report;
}

}  // namespace platform
