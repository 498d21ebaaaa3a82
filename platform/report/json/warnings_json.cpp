/*
 * Writes the boot warnings as a JSON array in the order given, as a stream or as a tree; a boot
 * without warnings gives an empty array.
 */
#include "platform/report/json/warnings_json.h"

namespace platform {

void WriteWarnings(JsonWriter& out, const std::vector<ReportWarning>& warnings) {
  out.ArrayOf(warnings, [](JsonWriter& out, const ReportWarning& warning) {
    out.BeginObject()
        .Field("kind", warning.kind)
        .Field("what", warning.what)
        .Field("capacity", warning.capacity)
        .Field("cut", warning.cut)
        .EndObject();
  });
}

nlohmann::ordered_json WarningsToJson(const std::vector<ReportWarning>& warnings) {
  return WrittenTree([&](JsonWriter& out) { WriteWarnings(out, warnings); });
}

}  // namespace platform
