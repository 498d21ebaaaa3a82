/*
 * Writes one row per entry under a heading, padding the function to eight columns so the IDs line
 * up, or "(none)" without entries.
 */
#include "platform/report/text/subsystem_id_text.h"

#include "platform/report/text/report_format.h"

namespace platform {

std::string SubsystemIdsToText(const std::vector<SubsystemIdReport>& report) {
  std::string out;
  Section(out, "Subsystem IDs programmed (vendor:subsystem)");
  if (report.empty()) Line(out, "  (none)");
  for (const SubsystemIdReport& entry : report) Line(out, "  {:<8} {}  {}", entry.function, SubsystemIdText(entry), entry.name);
  return out;
}

}  // namespace platform
