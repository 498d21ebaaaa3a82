/*
 * Writes the subsystem ID rows as a JSON array in the order given, as a stream or as a tree.
 */
#include "platform/report/json/subsystem_id_json.h"

namespace platform {

void WriteSubsystemIds(JsonWriter& out, const std::vector<SubsystemIdReport>& report) {
  out.ArrayOf(report, [](JsonWriter& out, const SubsystemIdReport& entry) {
    // Padded to the width: offset 0x40 becomes "0x0040" and value 0x12 becomes "0x00000012"; the
    // write count stays a plain number.
    out.BeginObject()
        .Field("function", entry.function)
        .Field("name", entry.name)
        .HexField("offset", entry.offset, 4)
        .HexField("value", entry.value, 8)
        .Field("writes", entry.writes)
        .EndObject();
  });
}

nlohmann::ordered_json SubsystemIdsToJson(const std::vector<SubsystemIdReport>& report) {
  return WrittenTree([&](JsonWriter& out) { WriteSubsystemIds(out, report); });
}

}  // namespace platform
