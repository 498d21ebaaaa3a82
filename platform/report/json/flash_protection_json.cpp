#include "platform/report/json/flash_protection_json.h"

namespace platform {

void WriteFlashRange(JsonWriter& out, const FlashRangeReport& range) {
  out.BeginObject()
      .HexField("flags", range.flags, 8)
      .HexField("base", range.base, 4)
      .HexField("limit", range.limit, 4)
      .HexField("first", range.FirstAddress(), 8)
      .HexField("last", range.LastAddress(), 8)
      .Field("writeProtect", range.WriteProtected())
      .Field("readProtect", range.ReadProtected())
      .Field("region", range.region)
      .EndObject();
}

void WriteFlashProtection(JsonWriter& out, const FlashProtectionReport& report) {
  if (report.ranges.empty()) {
    out.Value(nullptr);
    return;
  }
  out.BeginObject().Key("ranges").ArrayOf(report.ranges, WriteFlashRange).EndObject();
}

nlohmann::ordered_json FlashRangeToJson(const FlashRangeReport& range) {
  return WrittenTree([&](JsonWriter& out) { WriteFlashRange(out, range); });
}

nlohmann::ordered_json FlashProtectionToJson(const FlashProtectionReport& report) {
  return WrittenTree([&](JsonWriter& out) { WriteFlashProtection(out, report); });
}

}  // namespace platform
