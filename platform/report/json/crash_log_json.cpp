#include "platform/report/json/crash_log_json.h"

namespace platform {

void WriteCrashLogCopy(JsonWriter& out, const CrashLogEntryReport& copy) {
  out.BeginObject().HexField("address", copy.address, 16).Field("size", copy.size).Key("firstBytes");
  if (copy.firstBytes.empty()) out.Value(nullptr);
  else out.HexBytesValue(copy.firstBytes);
  out.EndObject();
}

void WriteCrashLog(JsonWriter& out, const CrashLogReport& crashLog) {
  if (!crashLog.hob) {
    out.Value(nullptr);
    return;
  }
  out.BeginObject().Key("regions").ArrayOf(*crashLog.hob, WriteCrashLogCopy).EndObject();
}

nlohmann::ordered_json CrashLogCopyToJson(const CrashLogEntryReport& copy) {
  return WrittenTree([&](JsonWriter& out) { WriteCrashLogCopy(out, copy); });
}

nlohmann::ordered_json CrashLogToJson(const CrashLogReport& crashLog) {
  return WrittenTree([&](JsonWriter& out) { WriteCrashLog(out, crashLog); });
}

}  // namespace platform
