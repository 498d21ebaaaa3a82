#include "platform/report/json/root_port_json.h"

#include "platform/board/root_port_form.h"

namespace platform {

nlohmann::ordered_json RootPortToJson(const RootPortReport& port) {
  using json = nlohmann::ordered_json;
  json checks = json::array();
  for (const RootPortCheckReport& check : port.checks)
    checks.push_back({{"bus", check.bus},
                      {"found", RootPortFindingName(check.found)},
                      {"costUs", check.costUs},
                      {"returned", check.returned}});
  return {{"port", port.port},
          {"present", port.present},
          {"function", port.function},
          {"link", RootPortLinkName(port.link)},
          {"flag", port.flag ? json(*port.flag) : json(nullptr)},
          {"checks", checks}};
}

nlohmann::ordered_json RootPortsToJson(const std::vector<RootPortReport>& ports) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const RootPortReport& port : ports) out.push_back(RootPortToJson(port));
  return out;
}

}  // namespace platform
