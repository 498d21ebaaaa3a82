/*
 * Lists every security item with its deciding values whatever the verdict, where SecurityToText
 * shows them for open items only; a missing evaluation and an item without values each get a
 * placeholder line.
 */
#include "platform/report/text/security_values_text.h"

#include "platform/report/text/report_format.h"

namespace platform {

std::string SecurityValuesToText(const SecurityReport& report) {
  std::string out;
  Section(out, SecurityValuesTitle);
  if (report.items.empty()) Line(out, "  (not evaluated)");
  for (const SecurityItemReport& item : report.items) {
    Line(out, "  {:<5}  {}", SecurityVerdictName(item.verdict), item.key);
    if (item.deciding.empty()) Line(out, "      (none)");
    for (const SecurityValueReport& value : item.deciding) Line(out, "      {} = {}", value.name, value.value);
  }
  return out;
}

}  // namespace platform
