/*
 * Writes the security summary as an array of items, each with its verdict as a name and the values
 * that decided it; SecurityFromJson reads the same keys back.
 */
#include "platform/report/json/security_json.h"

namespace platform {

void WriteSecurityItem(JsonWriter& out, const SecurityItemReport& item) {
  out.BeginObject()
      .Field("key", item.key)
      .Field("title", item.title)
      .Field("verdict", SecurityVerdictName(item.verdict))
      .Field("reason", item.reason);
  // Nested in its item, which is why the section table has no separate printer for these values.
  out.Key("deciding").ArrayOf(item.deciding, [](JsonWriter& out, const SecurityValueReport& value) {
    out.BeginObject().Field("name", value.name).Field("value", value.value).EndObject();
  });
  out.EndObject();
}

void WriteSecurity(JsonWriter& out, const SecurityReport& report) { out.ArrayOf(report.items, WriteSecurityItem); }

nlohmann::ordered_json SecurityItemToJson(const SecurityItemReport& item) {
  return WrittenTree([&](JsonWriter& out) { WriteSecurityItem(out, item); });
}

nlohmann::ordered_json SecurityToJson(const SecurityReport& report) {
  return WrittenTree([&](JsonWriter& out) { WriteSecurity(out, report); });
}

}  // namespace platform
