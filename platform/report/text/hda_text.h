// The audio verb tables for people (text: each table's header, the pin configuration defaults it
// leaves in words, then every verb as node, verb and payload) and for machines (JSON).
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "platform/report/model/hda_report.h"

namespace platform {

std::string HdaToText(const HdaReport& report);
// "fixed, mobile lid inside, mic in, other digital, colour unknown, association 3, sequence 0".
std::string PinConfigText(uint32_t value);
// null when the boot had no PchHdaBlock.
nlohmann::ordered_json HdaToJson(const HdaReport& report);

}  // namespace platform
