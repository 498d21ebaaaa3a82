#include "platform/report/json/read/section_from_json.h"

namespace platform {

// first, last, writeProtect and readProtect follow from the record's own fields; which of its
// bytes still hold the silicon default's fill follows from the policy block, decoded as the
// capture decodes it.
FlashProtectionReport FlashProtectionFromJson(const JsonField& flashProtection, const PolicyReport& policy) {
  FlashProtectionReport report;
  if (flashProtection.IsNull()) return report;
  const FlashProtectionReport decoded = CaptureFlashProtection(policy, nullptr);
  for (const JsonField& range : flashProtection["ranges"].Items()) {
    const std::optional<JsonField> region = range.Optional("region");
    FlashRangeReport entry{range["flags"].Number<uint32_t>(), range["limit"].Number<uint16_t>(),
                           range["base"].Number<uint16_t>(),
                           region ? std::optional<uint32_t>(region->Number<uint32_t>()) : std::nullopt};
    if (report.ranges.size() < decoded.ranges.size()) entry.fillBytes = decoded.ranges[report.ranges.size()].fillBytes;
    report.ranges.push_back(entry);
  }
  return report;
}

}  // namespace platform
