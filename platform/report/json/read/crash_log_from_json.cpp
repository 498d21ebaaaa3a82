#include "platform/report/json/read/section_from_json.h"

namespace platform {

CrashLogReport CrashLogFromJson(const JsonField& crashLog) {
  CrashLogReport report;
  if (crashLog.IsNull()) return report;
  report.hob.emplace();
  for (const JsonField& region : crashLog["regions"].Items()) {
    const std::optional<JsonField> firstBytes = region.Optional("firstBytes");
    report.hob->push_back({region["address"].Number<uint64_t>(), region["size"].Number<uint32_t>(),
                           firstBytes ? firstBytes->Bytes() : std::vector<uint8_t>{}});
  }
  return report;
}

}  // namespace platform
