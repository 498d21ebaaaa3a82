#include "platform/report/json/hda_json.h"

#include "platform/report/model/hda_pin_config.h"
#include "platform/report/text/report_format.h"

namespace platform {

nlohmann::ordered_json HdaToJson(const HdaReport& report) {
  using json = nlohmann::ordered_json;
  if (!report.blockFound) return nullptr;
  json out;
  out["tableCount"] = report.tableCount;
  out["array"] = FixedHex(report.arrayAddress, 8);
  json tables = json::array();
  for (const VerbTableReport& table : report.tables) {
    json entry;
    entry["address"] = FixedHex(table.address, 8);
    if (!table.read) {
      entry["header"] = nullptr;
      entry["pinConfigs"] = nullptr;
      entry["verbs"] = nullptr;
      tables.push_back(entry);
      continue;
    }
    entry["header"] = {{"vendorId", FixedHex(table.vendorId, 4)},
                       {"deviceId", FixedHex(table.deviceId, 4)},
                       {"revisionId", FixedHex(table.revisionId, 2)},
                       {"sdiNumber", FixedHex(table.sdiNumber, 2)},
                       {"verbCount", table.verbs.size()}};
    json pins = json::array();
    for (const auto& [node, value] : PinConfigsOf(table.verbs)) {
      const PinConfigDefault pin = DecodePinConfig(value);
      pins.push_back({{"node", FixedHex(node & 0xFF, 2)},
                      {"value", FixedHex(value, 8)},
                      {"connectivity", pin.connectivity},
                      {"location", pin.location},
                      {"device", pin.device},
                      {"connection", pin.connection},
                      {"colour", pin.colour},
                      {"association", pin.association},
                      {"sequence", pin.sequence}});
    }
    entry["pinConfigs"] = pins;
    json verbs = json::array();
    for (const uint32_t command : table.verbs) {
      const HdaVerbFields f = DecodeHdaVerb(command);
      // A 4-bit verb carries a 16-bit payload, a 12-bit verb an 8-bit one.
      verbs.push_back({{"command", FixedHex(command, 8)},
                       {"node", FixedHex(f.node, 2)},
                       {"verb", FixedHex(f.verb, f.longPayload ? 1 : 3)},
                       {"payload", FixedHex(f.payload, f.longPayload ? 4 : 2)}});
    }
    entry["verbs"] = verbs;
    tables.push_back(entry);
  }
  out["tables"] = tables;
  return out;
}

}  // namespace platform
