#include "platform/report/json/ec_service_json.h"

#include "platform/text/guid_text.h"

namespace platform {

const char* EcDigestCheckKey(EcDigestCheck check) {
  switch (check) {
    case EcDigestCheck::Matches: return "matches";
    case EcDigestCheck::Differs: return "differs";
    case EcDigestCheck::NoTable: return "noTable";
    case EcDigestCheck::LengthPastHob: return "lengthPastHob";
  }
  return "?";
}

void WriteEcServiceCall(JsonWriter& out, const EcServiceCall& call) {
  out.BeginObject().Field("call", EcCallText(call.call)).Field("status", StatusName(call.status)).Key("result");
  if (call.Answered()) out.HexValue(call.result, 2);
  else out.Value(nullptr);
  out.EndObject();
}

void WriteEcService(JsonWriter& out, const EcServiceReport& report) {
  if (!report.blockFound) {
    out.Value(nullptr);
    return;
  }
  out.BeginObject().HexField("service", report.service, 8).Key("serviceName");
  if (report.serviceCode) out.Value(report.serviceCode->symbol);
  else out.Value(nullptr);
  out.Key("markers").BeginArray().HexValue(report.markerA, 2).HexValue(report.markerB, 2).EndArray();
  out.HexField("reserved", report.reserved, 8)
      .HexField("tableWord", report.hashedWord, 8)
      .HexField("tableValue", report.hashedValue, 16);
  out.Key("digest").HexBytesValue(report.digest);
  out.Field("tableLength", report.tableLength).Key("tableDigest");
  if (report.tableDigest.empty()) out.Value(nullptr);
  else out.HexBytesValue(report.tableDigest);
  out.Field("digestCheck", EcDigestCheckKey(report.check));
  out.Key("calls").ArrayOf(report.calls, WriteEcServiceCall);
  out.EndObject();
}

nlohmann::ordered_json EcServiceCallToJson(const EcServiceCall& call) {
  return WrittenTree([&](JsonWriter& out) { WriteEcServiceCall(out, call); });
}

nlohmann::ordered_json EcServiceToJson(const EcServiceReport& report) {
  return WrittenTree([&](JsonWriter& out) { WriteEcService(out, report); });
}

}  // namespace platform
