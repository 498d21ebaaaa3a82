// The EC service block for machines: the report's key "ecService", null without the block, else
// {"service", "serviceName", "markers" [2], "reserved", "tableWord", "tableValue", "digest",
// "tableLength", "tableDigest", "digestCheck"}; numbers as 0x-hex strings, digests as lower-case
// hex, tableLength and tableDigest null when there is no table to hash.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/ec_service_report.h"

namespace platform {

nlohmann::ordered_json EcServiceToJson(const EcServiceReport& report);

// "matches", "differs", "noTable", "lengthPastHob".
const char* EcDigestCheckKey(EcDigestCheck check);

}  // namespace platform
