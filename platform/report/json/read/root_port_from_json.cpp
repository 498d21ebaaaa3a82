#include "platform/report/json/read/section_from_json.h"

#include "platform/board/root_port_form.h"

namespace platform {

std::vector<RootPortReport> RootPortsFromJson(const JsonField& rootPorts) {
  std::vector<RootPortReport> ports;
  for (const JsonField& entry : rootPorts.Items()) {
    RootPortReport port;
    port.port = entry["port"].Number<uint8_t>();
    port.present = entry["present"].Bool();
    port.function = entry["function"].Number<uint8_t>();
    port.link = entry["link"].Named(RootPortLink::Never, RootPortLinkName);
    if (const std::optional<JsonField> flag = entry.Optional("flag")) port.flag = flag->Number<uint8_t>();
    for (const JsonField& check : entry["checks"].Items())
      port.checks.push_back({check["bus"].Number<uint8_t>(), check["found"].Named(RootPortFinding::Never, RootPortFindingName),
                             check["costUs"].Number<uint64_t>(), check["returned"].Bool()});
    ports.push_back(std::move(port));
  }
  return ports;
}

}  // namespace platform
