// The security summary of the text report's lead: one line per item (verdict, key, reason), and under
// an open item the board values that decide it; every item's values are in SecurityValuesToText.
#pragma once

#include <string>

#include "platform/report/model/security_report.h"

namespace platform {

std::string SecurityToText(const SecurityReport& report);
// "open   smram-cache: SMRAM at 0x7B000000 is cacheable and no valid SMRR covers it"
std::string SecurityItemLine(const SecurityItemReport& item);

}  // namespace platform
