// The LPC decodes for machines: the report's key "lpc", {"ioDecode", "decodeEnables",
// "genericRanges" [4]}, each {"pci", "mirror"} as 0x-hex strings at the register's width, null
// for a side the board does not have.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/lpc_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteLpcRegister(JsonWriter& out, const LpcRegisterReport& reg, unsigned bytes);
void WriteLpc(JsonWriter& out, const LpcDecodeReport& report);

nlohmann::ordered_json LpcRegisterToJson(const LpcRegisterReport& reg, unsigned bytes);
nlohmann::ordered_json LpcToJson(const LpcDecodeReport& report);

}  // namespace platform
