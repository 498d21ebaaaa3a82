#include "platform/report/text/flash_protection_text.h"

#include <fmt/format.h>

#include "platform/report/model/policy_fill.h"
#include "platform/report/text/report_format.h"

namespace platform {

std::string FlashRangeText(const FlashRangeReport& range) {
  const char* kind = range.WriteProtected() && range.ReadProtected() ? "read and write"
                     : range.WriteProtected()                        ? "write"
                     : range.ReadProtected()                         ? "read"
                                                                     : "nothing";
  // The record is flags (bytes 0-3), limit (4-5) and base (6-7); a part still at the silicon
  // default's fill says so instead of decoding the fill as an address.
  const uint8_t fill = range.fillBytes;
  if ((fill & 0xF0) == 0xF0 && !range.Protects())
    return fmt::format("{}, flags {}, base and limit fill", kind, PolicyValueText(range.flags, 4, fill & 0x0F));
  std::string text = fmt::format("{} 0x{:08X}-0x{:08X} (base 0x{:X}, limit 0x{:X}, flags {})", kind,
                                 range.FirstAddress(), range.LastAddress(), range.base, range.limit,
                                 PolicyValueText(range.flags, 4, fill & 0x0F));
  if (range.region) text += fmt::format(" in flash region {}", *range.region);
  else if (range.Protects()) text += " in no flash region";
  return text;
}

std::string FlashProtectionToText(const FlashProtectionReport& report) {
  std::string out;
  Section(out, "Flash protected ranges (PchFlashProtectBlock)");
  if (report.ranges.empty()) Line(out, "  (no PchFlashProtectBlock)");
  // Ranges alike in everything (the unused records after the last one set) share a line.
  for (size_t k = 0; k < report.ranges.size();) {
    size_t end = k + 1;
    while (end < report.ranges.size() && report.ranges[end] == report.ranges[k]) ++end;
    if (end - k == 1) Line(out, "  range {}: {}", k, FlashRangeText(report.ranges[k]));
    else Line(out, "  ranges {}-{}: {}", k, end - 1, FlashRangeText(report.ranges[k]));
    k = end;
  }
  return out;
}

}  // namespace platform
