#include "platform/report/json/read/section_from_json.h"

#include <fmt/format.h>

namespace platform {

// The pin configurations and each verb's fields follow from the verbs' commands.
HdaReport HdaFromJson(const JsonField& hda) {
  HdaReport report;
  if (hda.IsNull()) return report;
  report.blockFound = true;
  report.tableCount = hda["tableCount"].Number<uint8_t>();
  report.arrayAddress = hda["array"].Number<uint32_t>();
  for (const JsonField& entry : hda["tables"].Items()) {
    VerbTableReport table;
    table.address = entry["address"].Number<uint32_t>();
    if (const std::optional<JsonField> header = entry.Optional("header")) {
      table.read = true;
      table.vendorId = (*header)["vendorId"].Number<uint16_t>();
      table.deviceId = (*header)["deviceId"].Number<uint16_t>();
      table.revisionId = (*header)["revisionId"].Number<uint8_t>();
      table.sdiNumber = (*header)["sdiNumber"].Number<uint8_t>();
      const JsonField verbs = entry["verbs"];
      for (const JsonField& verb : verbs.Items()) table.verbs.push_back(verb["command"].Number<uint32_t>());
      if (const uint32_t count = (*header)["verbCount"].Number<uint32_t>(); count != table.verbs.size())
        verbs.Refuse(fmt::format("verbCount is {} but {} verbs are listed", count, table.verbs.size()));
    }
    report.tables.push_back(std::move(table));
  }
  return report;
}

}  // namespace platform
