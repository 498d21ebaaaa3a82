#include "platform/report/json/ec_service_json.h"

#include <fmt/format.h>
#include "platform/text/guid_text.h"
#include "platform/text/hex_text.h"

namespace platform {

using json = nlohmann::ordered_json;

const char* EcDigestCheckKey(EcDigestCheck check) {
  switch (check) {
    case EcDigestCheck::Matches: return "matches";
    case EcDigestCheck::Differs: return "differs";
    case EcDigestCheck::NoTable: return "noTable";
    case EcDigestCheck::LengthPastHob: return "lengthPastHob";
  }
  return "?";
}

json EcServiceCallToJson(const EcServiceCall& call) {
  json entry;
  entry["call"] = EcCallText(call.call);
  entry["status"] = StatusName(call.status);
  const bool read = call.Answered();
  entry["result"] = read ? json(fmt::format("0x{:02X}", call.result)) : json(nullptr);
  return entry;
}

json EcServiceToJson(const EcServiceReport& report) {
  if (!report.blockFound) return json(nullptr);
  json out;
  out["service"] = fmt::format("0x{:08X}", report.service);
  out["serviceName"] = report.serviceCode ? json(report.serviceCode->symbol) : json(nullptr);
  out["markers"] = {fmt::format("0x{:02X}", report.markerA), fmt::format("0x{:02X}", report.markerB)};
  out["reserved"] = fmt::format("0x{:08X}", report.reserved);
  out["tableWord"] = fmt::format("0x{:08X}", report.hashedWord);
  out["tableValue"] = fmt::format("0x{:016X}", report.hashedValue);
  out["digest"] = HexBytes(report.digest);
  out["tableLength"] = report.tableLength ? json(*report.tableLength) : json(nullptr);
  out["tableDigest"] = report.tableDigest.empty() ? json(nullptr) : json(HexBytes(report.tableDigest));
  out["digestCheck"] = EcDigestCheckKey(report.check);
  json calls = json::array();
  for (const EcServiceCall& call : report.calls) calls.push_back(EcServiceCallToJson(call));
  out["calls"] = calls;
  return out;
}

}  // namespace platform
