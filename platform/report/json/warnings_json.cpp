#include "platform/report/json/warnings_json.h"

namespace platform {

nlohmann::ordered_json WarningsToJson(const std::vector<ReportWarning>& warnings) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const ReportWarning& warning : warnings)
    out.push_back({{"kind", warning.kind}, {"what", warning.what}, {"capacity", warning.capacity}, {"cut", warning.cut}});
  return out;
}

}  // namespace platform
