#include "platform/report/json/crash_log_json.h"

#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {

using json = nlohmann::ordered_json;

json CrashLogCopyToJson(const CrashLogEntryReport& copy) {
  return {{"address", FixedHex(copy.address, 16)},
          {"size", copy.size},
          {"firstBytes", copy.firstBytes.empty() ? json(nullptr) : json(HexBytes(copy.firstBytes))}};
}

json CrashLogToJson(const CrashLogReport& crashLog) {
  if (!crashLog.hob) return nullptr;
  json regions = json::array();
  for (const CrashLogEntryReport& entry : *crashLog.hob) regions.push_back(CrashLogCopyToJson(entry));
  return {{"regions", regions}};
}

}  // namespace platform
