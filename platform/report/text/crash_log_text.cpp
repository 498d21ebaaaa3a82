#include "platform/report/text/crash_log_text.h"

#include "platform/report/text/report_format.h"
#include "platform/report/text/report_item_text.h"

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
    Line(out, "  region {}: {}", index, DescribeItem((*crashLog.hob)[index]));
  }
  return out;
}

}  // namespace platform
