#include "platform/report/json/root_port_json.h"

#include "platform/board/root_port_form.h"

namespace platform {

void WriteRootPort(JsonWriter& out, const RootPortReport& port) {
  out.BeginObject()
      .Field("port", port.port)
      .Field("present", port.present)
      .Field("function", port.function)
      .Field("link", RootPortLinkName(port.link))
      .Field("flag", port.flag);
  out.Key("checks").ArrayOf(port.checks, [](JsonWriter& out, const RootPortCheckReport& check) {
    out.BeginObject()
        .Field("bus", check.bus)
        .Field("found", RootPortFindingName(check.found))
        .Field("costUs", check.costUs)
        .Field("returned", check.returned)
        .EndObject();
  });
  out.EndObject();
}

void WriteRootPorts(JsonWriter& out, const std::vector<RootPortReport>& ports) { out.ArrayOf(ports, WriteRootPort); }

nlohmann::ordered_json RootPortToJson(const RootPortReport& port) {
  return WrittenTree([&](JsonWriter& out) { WriteRootPort(out, port); });
}

nlohmann::ordered_json RootPortsToJson(const std::vector<RootPortReport>& ports) {
  return WrittenTree([&](JsonWriter& out) { WriteRootPorts(out, ports); });
}

}  // namespace platform
