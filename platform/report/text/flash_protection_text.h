// The flash protection for people: one line per range record.
#pragma once

#include <string>

#include "platform/report/model/flash_protection_report.h"

namespace platform {

std::string FlashProtectionToText(const FlashProtectionReport& report);
// "write 0x00191000-0x00FFFFFF (base 0x191, limit 0xFFF, flags 0x00000001) in flash region 1"
std::string FlashRangeText(const FlashRangeReport& range);

}  // namespace platform
