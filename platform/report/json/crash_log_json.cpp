#include "platform/report/json/crash_log_json.h"

#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {

nlohmann::ordered_json CrashLogToJson(const CrashLogReport& crashLog) {
  using json = nlohmann::ordered_json;
  if (!crashLog.hob) return nullptr;
  json regions = json::array();
  for (const CrashLogEntryReport& entry : *crashLog.hob)
    regions.push_back({{"address", FixedHex(entry.address, 16)},
                       {"size", entry.size},
                       {"firstBytes", entry.firstBytes.empty() ? json(nullptr) : json(HexBytes(entry.firstBytes))}});
  return {{"regions", regions}};
}

}  // namespace platform
