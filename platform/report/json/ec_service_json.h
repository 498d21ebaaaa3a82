// The EC service block for machines: the report's key "ecService", null without the block, else
// {"service", "serviceName", "markers" [2], "reserved", "tableWord", "tableValue", "digest",
// "tableLength", "tableDigest", "digestCheck"}; numbers as 0x-hex strings, digests as lower-case
// hex, tableLength and tableDigest null when there is no table to hash.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/ec_service_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteEcService(JsonWriter& out, const EcServiceReport& report);
void WriteEcServiceCall(JsonWriter& out, const EcServiceCall& call);

nlohmann::ordered_json EcServiceToJson(const EcServiceReport& report);

// One entry of "calls": {"call", "status", "result"}, result null but for a read that succeeded.
nlohmann::ordered_json EcServiceCallToJson(const EcServiceCall& call);
// "matches", "differs", "noTable", "lengthPastHob": the key "digestCheck".
const char* EcDigestCheckKey(EcDigestCheck check);

}  // namespace platform
