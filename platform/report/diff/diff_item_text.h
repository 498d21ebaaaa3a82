// One item of a comparison in words, as the boot report's text names it: the text and the page of
// a comparison both list items this way.
#pragma once

#include <string>

#include <fmt/format.h>

#include "platform/report/model/policy_report.h"
#include "platform/report/model/report_warnings.h"
#include "platform/report/text/policy_text.h"
#include "platform/report/text/report_item_text.h"
#include "platform/report/text/warnings_text.h"

namespace platform {

template <typename Item>
std::string Describe(const Item& item) {
  return DescribeItem(item);
}
inline std::string Describe(const ReportWarning& warning) { return WarningText(warning); }
// "post CpuPowerLimitBlock word 0x20  0x0000 -> 0x0140  (from CpuSetup.d[0x32])": the default, then the value.
inline std::string Describe(const PolicyChangeReport& change) {
  std::string text = fmt::format("{} {} {}{}", PolicyTableKey(change.table), change.block,
                                 PolicyFieldText(change.offset, change.width, change.before, change.after),
                                 PolicySourcesText(change.sources, change.boardStep));
  if (change.code) text += " = " + change.code->symbol;
  return text;
}

}  // namespace platform
