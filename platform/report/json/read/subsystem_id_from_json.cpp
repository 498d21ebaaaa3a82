/*
 * Rebuilds the subsystem ID rows in array order; Number takes offset and value from the printer's
 * hex strings and the write count from a plain number.
 */
#include "platform/report/json/read/section_from_json.h"

namespace platform {

std::vector<SubsystemIdReport> SubsystemIdsFromJson(const JsonField& subsystemIds) {
  std::vector<SubsystemIdReport> report;
  for (const JsonField& entry : subsystemIds.Items())
    report.push_back({entry["function"].String(), entry["name"].String(), entry["offset"].Number<uint16_t>(),
                      entry["value"].Number<uint32_t>(), entry["writes"].Number<uint32_t>()});
  return report;
}

}  // namespace platform
