#include "platform/report/json/subsystem_id_json.h"

#include "platform/report/text/report_format.h"

namespace platform {

nlohmann::ordered_json SubsystemIdsToJson(const std::vector<SubsystemIdReport>& report) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const SubsystemIdReport& entry : report)
    out.push_back({{"function", entry.function},
                   {"name", entry.name},
                   {"offset", FixedHex(entry.offset, 4)},
                   {"value", FixedHex(entry.value, 8)},
                   {"writes", entry.writes}});
  return out;
}

}  // namespace platform
