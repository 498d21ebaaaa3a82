#include "platform/report/json/read/section_from_json.h"

namespace platform {

// first, last, writeProtect and readProtect follow from the record's own fields.
FlashProtectionReport FlashProtectionFromJson(const JsonField& flashProtection) {
  FlashProtectionReport report;
  if (flashProtection.IsNull()) return report;
  for (const JsonField& range : flashProtection["ranges"].Items()) {
    const std::optional<JsonField> region = range.Optional("region");
    report.ranges.push_back({range["flags"].Number<uint32_t>(), range["limit"].Number<uint16_t>(),
                             range["base"].Number<uint16_t>(),
                             region ? std::optional<uint32_t>(region->Number<uint32_t>()) : std::nullopt});
  }
  return report;
}

}  // namespace platform
