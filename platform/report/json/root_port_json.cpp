#include "platform/report/json/root_port_json.h"

#include "platform/board/root_port_form.h"
#include "platform/text/number_text.h"

namespace platform {

nlohmann::ordered_json RootPortEndpointToJson(const RootPortEndpointReport& endpoint) {
  using json = nlohmann::ordered_json;
  json capabilities = json::array();
  for (const PcieCapabilityEntry& entry : endpoint.capabilities)
    capabilities.push_back({{"offset", FixedHex(entry.offset, 2)}, {"id", FixedHex(entry.id, 2)}});
  return {{"vendorId", FixedHex(endpoint.vendorId, 4)},
          {"deviceId", FixedHex(endpoint.deviceId, 4)},
          {"capabilities", capabilities},
          {"lastNext", FixedHex(endpoint.lastNext, 2)},
          {"vendorIdRead", endpoint.vendorIdRead}};
}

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
          {"checks", checks},
          {"endpoint", port.endpoint ? RootPortEndpointToJson(*port.endpoint) : json(nullptr)}};
}

nlohmann::ordered_json RootPortsToJson(const std::vector<RootPortReport>& ports) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const RootPortReport& port : ports) out.push_back(RootPortToJson(port));
  return out;
}

}  // namespace platform
