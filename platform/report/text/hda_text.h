// The audio verb tables for people: each table's header, the pin configuration defaults it leaves
// in words, then every verb as node, verb and payload.
#pragma once

#include <string>

#include "platform/report/model/hda_report.h"

namespace platform {

std::string HdaToText(const HdaReport& report);
// "fixed, mobile lid inside, mic in, other digital, colour unknown, association 3, sequence 0".
std::string PinConfigText(uint32_t value);

}  // namespace platform
