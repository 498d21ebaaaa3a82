#include "platform/report/json/flash_protection_json.h"

#include "platform/text/number_text.h"

namespace platform {

nlohmann::ordered_json FlashRangeToJson(const FlashRangeReport& range) {
  using json = nlohmann::ordered_json;
  return {{"flags", FixedHex(range.flags, 8)},
          {"base", FixedHex(range.base, 4)},
          {"limit", FixedHex(range.limit, 4)},
          {"first", FixedHex(range.FirstAddress(), 8)},
          {"last", FixedHex(range.LastAddress(), 8)},
          {"writeProtect", range.WriteProtected()},
          {"readProtect", range.ReadProtected()},
          {"region", range.region ? json(*range.region) : json(nullptr)}};
}

nlohmann::ordered_json FlashProtectionToJson(const FlashProtectionReport& report) {
  if (report.ranges.empty()) return nullptr;
  nlohmann::ordered_json ranges = nlohmann::ordered_json::array();
  for (const FlashRangeReport& range : report.ranges) ranges.push_back(FlashRangeToJson(range));
  return {{"ranges", ranges}};
}

}  // namespace platform
