#include "platform/report/text/flash_protection_text.h"

#include <fmt/format.h>

#include "platform/report/text/report_format.h"

namespace platform {

std::string FlashRangeText(const FlashRangeReport& range) {
  const char* kind = range.WriteProtected() && range.ReadProtected() ? "read and write"
                     : range.WriteProtected()                        ? "write"
                     : range.ReadProtected()                         ? "read"
                                                                     : "nothing";
  std::string text = fmt::format("{} 0x{:08X}-0x{:08X} (base 0x{:X}, limit 0x{:X}, flags 0x{:08X})", kind,
                                 range.FirstAddress(), range.LastAddress(), range.base, range.limit, range.flags);
  if (range.region) text += fmt::format(" in flash region {}", *range.region);
  else if (range.Protects()) text += " in no flash region";
  return text;
}

std::string FlashProtectionToText(const FlashProtectionReport& report) {
  std::string out;
  Section(out, "Flash protected ranges (PchFlashProtectBlock)");
  if (report.ranges.empty()) Line(out, "  (no PchFlashProtectBlock)");
  for (size_t k = 0; k < report.ranges.size(); ++k) Line(out, "  range {}: {}", k, FlashRangeText(report.ranges[k]));
  return out;
}

}  // namespace platform
