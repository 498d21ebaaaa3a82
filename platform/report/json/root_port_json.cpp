/*
 * Writes root ports as JSON through a JsonWriter; the ToJson functions run the same writers and
 * return a tree, so both forms have the same keys. RootPortsFromJson reads this layout back, so
 * the two change together.
 */
#include "platform/report/json/root_port_json.h"

#include "platform/board/root_port_form.h"

namespace platform {
namespace {

// The IDs and offsets get a fixed count of hex digits: with width 2 a capability id of 1 becomes
// "0x01".
void WriteEndpoint(JsonWriter& out, const RootPortEndpointReport& endpoint) {
  out.BeginObject().HexField("vendorId", endpoint.vendorId, 4).HexField("deviceId", endpoint.deviceId, 4);
  out.Key("capabilities").ArrayOf(endpoint.capabilities, [](JsonWriter& out, const PcieCapabilityEntry& entry) {
    out.BeginObject().HexField("offset", entry.offset, 2).HexField("id", entry.id, 2).EndObject();
  });
  out.HexField("lastNext", endpoint.lastNext, 2).Field("vendorIdRead", endpoint.vendorIdRead).EndObject();
}

}  // namespace

void WriteRootPort(JsonWriter& out, const RootPortReport& port) {
  out.BeginObject()
      .Field("port", port.port)
      .Field("present", port.present)
      .Field("function", port.function)
      .Field("link", RootPortLinkName(port.link))
      .Field("flag", port.flag);
  // One object per check in the order of port.checks; without checks the key still appears, with
  // an empty array.
  out.Key("checks").ArrayOf(port.checks, [](JsonWriter& out, const RootPortCheckReport& check) {
    out.BeginObject()
        .Field("bus", check.bus)
        .Field("found", RootPortFindingName(check.found))
        .Field("costUs", check.costUs)
        .Field("returned", check.returned)
        .EndObject();
  });
  // Written in either case: the key needs exactly one value, so a port without an endpoint gets
  // null, not a missing key.
  out.Key("endpoint");
  if (port.endpoint) WriteEndpoint(out, *port.endpoint);
  else out.Value(nullptr);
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
