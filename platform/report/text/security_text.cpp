#include "platform/report/text/security_text.h"

#include "platform/report/text/report_format.h"

namespace platform {

std::string SecurityItemLine(const SecurityItemReport& item) {
  return fmt::format("{:<5}  {}: {}", SecurityVerdictName(item.verdict), item.key, item.reason);
}

std::string SecurityToText(const SecurityReport& report) {
  std::string out;
  Section(out, "Security");
  if (report.items.empty()) Line(out, "  (not evaluated)");
  for (const SecurityItemReport& item : report.items) {
    Line(out, "  {}", SecurityItemLine(item));
    for (const SecurityValueReport& value : item.deciding) Line(out, "      {} = {}", value.name, value.value);
  }
  return out;
}

}  // namespace platform
