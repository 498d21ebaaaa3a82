// The detail behind the security section of the lead: every item's deciding values, so that the
// lead can keep to one line per item and still drop none of them.
#pragma once

#include <string>

#include "platform/report/model/security_report.h"

namespace platform {

// The lead's security heading names this title, so a reader knows where the values are.
inline constexpr const char* SecurityValuesTitle = "Security: the values behind each verdict";

std::string SecurityValuesToText(const SecurityReport& report);

}  // namespace platform
