#include "platform/report/json/hda_json.h"

#include "platform/report/model/hda_pin_config.h"

namespace platform {
namespace {

void WriteVerbTable(JsonWriter& out, const VerbTableReport& table) {
  out.BeginObject().HexField("address", table.address, 8);
  if (!table.read) {
    out.Field("header", nullptr).Field("pinConfigs", nullptr).Field("verbs", nullptr).EndObject();
    return;
  }
  out.Key("header")
      .BeginObject()
      .HexField("vendorId", table.vendorId, 4)
      .HexField("deviceId", table.deviceId, 4)
      .HexField("revisionId", table.revisionId, 2)
      .HexField("sdiNumber", table.sdiNumber, 2)
      .Field("verbCount", table.verbs.size())
      .EndObject();
  out.Key("pinConfigs").BeginArray();
  for (const auto& [node, value] : PinConfigsOf(table.verbs)) {
    const PinConfigDefault pin = DecodePinConfig(value);
    out.BeginObject()
        .HexField("node", node & 0xFF, 2)
        .HexField("value", value, 8)
        .Field("connectivity", pin.connectivity)
        .Field("location", pin.location)
        .Field("device", pin.device)
        .Field("connection", pin.connection)
        .Field("colour", pin.colour)
        .Field("association", pin.association)
        .Field("sequence", pin.sequence)
        .EndObject();
  }
  out.EndArray();
  out.Key("verbs").ArrayOf(table.verbs, [](JsonWriter& out, uint32_t command) {
    const HdaVerbFields f = DecodeHdaVerb(command);
    // A 4-bit verb carries a 16-bit payload, a 12-bit verb an 8-bit one.
    out.BeginObject()
        .HexField("command", command, 8)
        .HexField("node", f.node, 2)
        .HexField("verb", f.verb, f.longPayload ? 1 : 3)
        .HexField("payload", f.payload, f.longPayload ? 4 : 2)
        .EndObject();
  });
  out.EndObject();
}

}  // namespace

void WriteHda(JsonWriter& out, const HdaReport& report) {
  if (!report.blockFound) {
    out.Value(nullptr);
    return;
  }
  out.BeginObject().Field("tableCount", report.tableCount).HexField("array", report.arrayAddress, 8);
  out.Key("tables").ArrayOf(report.tables, WriteVerbTable);
  out.EndObject();
}

nlohmann::ordered_json HdaToJson(const HdaReport& report) {
  return WrittenTree([&](JsonWriter& out) { WriteHda(out, report); });
}

}  // namespace platform
