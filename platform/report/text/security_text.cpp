#include "platform/report/text/security_text.h"

#include <string>

#include "platform/report/text/report_format.h"
#include "platform/report/text/security_values_text.h"

namespace platform {

std::string SecurityItemLine(const SecurityItemReport& item) {
  return fmt::format("{:<5}  {}: {}", SecurityVerdictName(item.verdict), item.key, item.reason);
}

std::string SecurityToText(const SecurityReport& report) {
  std::string out;
  const std::string heading = fmt::format("Security (every item's deciding values: \"{}\" below)", SecurityValuesTitle);
  Section(out, heading.c_str());
  if (report.items.empty()) Line(out, "  (not evaluated)");
  for (const SecurityItemReport& item : report.items) {
    Line(out, "  {}", SecurityItemLine(item));
    // An open item is what the reader acts on first, so what decides it stays beside it.
    if (item.verdict != SecurityVerdict::Open) continue;
    for (const SecurityValueReport& value : item.deciding) Line(out, "      {} = {}", value.name, value.value);
  }
  return out;
}

}  // namespace platform
