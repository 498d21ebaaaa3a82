/*
 * Prints MSR writes in the order made, folding neighbours greedily: at marks a run's first write
 * and end the one past its last, where the next run starts.
 */
#include "platform/report/text/msr_writes_text.h"

#include "platform/report/text/report_format.h"
#include "platform/report/text/report_item_text.h"

namespace platform {
namespace {

// Shorter runs read as well one write a line.
constexpr size_t FoldedRun = 3;

}  // namespace

std::string MsrWritesToText(const std::vector<MsrWriteReport>& writes) {
  std::string out;
  Section(out, "MSR writes");
  if (writes.empty()) Line(out, "  (none)");
  for (size_t at = 0; at < writes.size();) {
    size_t end = at + 1;
    // The index is compared with the write just before, so a repeated or descending index ends the
    // run. Four zero writes to 0x200 through 0x203 fold into one line.
    while (end < writes.size() && writes[end].value == writes[at].value && writes[end].index == writes[end - 1].index + 1)
      ++end;
    if (end - at >= FoldedRun) {
      Line(out, "  0x{:X}-0x{:X} = 0x{:016X} ({} MSRs, one write each)", writes[at].index, writes[end - 1].index,
           writes[at].value, end - at);
    } else {
      for (size_t i = at; i < end; ++i) Line(out, "  {}", DescribeItem(writes[i]));
    }
    at = end;
  }
  return out;
}

}  // namespace platform
