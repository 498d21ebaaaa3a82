// The EC service block for people: the service routine by its function name, the markers, the
// hashed table's fields and what its digest check found, then the silicon code's EC calls.
#pragma once

#include <string>

#include "platform/report/model/ec_service_report.h"

namespace platform {

std::string EcServiceToText(const EcServiceReport& report);

// "matches the SHA-256 of the table", ...: what the digest check found.
const char* EcDigestCheckText(EcDigestCheck check);

}  // namespace platform
