// The flash protection for machines: the report's key "flashProtection", null without
// PchFlashProtectBlock, else {"ranges": [{"flags", "base", "limit", "first", "last",
// "writeProtect", "readProtect", "region"}, ...]} with numbers as 0x-hex strings and the region as a
// number or null.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/flash_protection_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteFlashRange(JsonWriter& out, const FlashRangeReport& range);
void WriteFlashProtection(JsonWriter& out, const FlashProtectionReport& report);

nlohmann::ordered_json FlashRangeToJson(const FlashRangeReport& range);
nlohmann::ordered_json FlashProtectionToJson(const FlashProtectionReport& report);

}  // namespace platform
