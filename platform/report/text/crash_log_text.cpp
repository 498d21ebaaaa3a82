#include "platform/report/text/crash_log_text.h"

#include "platform/report/text/report_format.h"
#include "platform/text/hex_text.h"

namespace platform {

std::string CrashLogToText(const CrashLogReport& crashLog) {
  std::string out;
  Section(out, "Crash log (CrashLogHob)");
  if (!crashLog.hob) {
    Line(out, "  (not captured)");
    return out;
  }
  uint64_t total = 0;
  for (const CrashLogEntryReport& entry : *crashLog.hob) total += entry.size;
  Line(out, "  regions: {}, bytes in all: {}", crashLog.hob->size(), total);
  for (size_t index = 0; index < crashLog.hob->size(); ++index) {
    const CrashLogEntryReport& entry = (*crashLog.hob)[index];
    const std::string first = entry.firstBytes.empty() ? "(outside permanent memory)" : HexBytes(entry.firstBytes);
    Line(out, "  region {}: copy at 0x{:08X}, {} bytes, first bytes {}", index, entry.address, entry.size, first);
  }
  return out;
}

}  // namespace platform
