// The LPC decodes for people: one line per register with the bridge's value, its copy's, and
// what the bridge's value opens.
#pragma once

#include <string>

#include "platform/report/model/lpc_report.h"

namespace platform {

std::string LpcToText(const LpcDecodeReport& report);
// "0x0070 (copy 0x0070)", with "not on the board" for a missing side.
std::string LpcRegisterText(const LpcRegisterReport& reg, unsigned bytes);
// What the register of that report index opens ("COMA 0x3F8, ...", "COMA LPT", "0x4E-0x4F",
// "closed"), from the bridge's value or the copy's without a bridge, and whether the copy differs.
std::string LpcRegisterMeaning(unsigned index, const LpcRegisterReport& reg);

}  // namespace platform
