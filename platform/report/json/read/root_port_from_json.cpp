/*
 * Rebuilds the root-port list from the "rootPorts" array, one RootPortReport per object in array
 * order. It mirrors WriteRootPort, so a key added there needs its line here.
 */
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
    // Maps the text back through the same name function the printer wrote it with, so a renamed
    // state no longer matches reports saved before.
    port.link = entry["link"].Named(RootPortLink::Never, RootPortLinkName);
    if (const std::optional<JsonField> flag = entry.Optional("flag")) port.flag = flag->Number<uint8_t>();
    for (const JsonField& check : entry["checks"].Items())
      port.checks.push_back({check["bus"].Number<uint8_t>(), check["found"].Named(RootPortFinding::Never, RootPortFindingName),
                             check["costUs"].Number<uint64_t>(), check["returned"].Bool()});
    // The printer writes null for a port without an endpoint; port.endpoint then stays empty.
    if (const std::optional<JsonField> endpoint = entry.Optional("endpoint")) {
      RootPortEndpointReport device;
      // Written as a hex string, unlike the port number above, yet read by the same Number call.
      device.vendorId = (*endpoint)["vendorId"].Number<uint16_t>();
      device.deviceId = (*endpoint)["deviceId"].Number<uint16_t>();
      for (const JsonField& capability : (*endpoint)["capabilities"].Items())
        device.capabilities.push_back({capability["offset"].Number<uint8_t>(), capability["id"].Number<uint8_t>()});
      device.lastNext = (*endpoint)["lastNext"].Number<uint8_t>();
      device.vendorIdRead = (*endpoint)["vendorIdRead"].Bool();
      port.endpoint = std::move(device);
    }
    ports.push_back(std::move(port));
  }
  return ports;
}

}  // namespace platform
