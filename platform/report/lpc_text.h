// The LPC decodes for people: one line per register with the bridge's value, its copy's, and
// what the bridge's value opens.
#pragma once

#include <string>

#include "platform/report/lpc_report.h"

namespace platform {

std::string LpcToText(const LpcDecodeReport& report);
// "0x0070 (copy 0x0070)", with "not on the board" for a missing side.
std::string LpcRegisterText(const LpcRegisterReport& reg, unsigned bytes);

}  // namespace platform
