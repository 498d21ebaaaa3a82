/*
 * WarningText holds the single wording of a warning; WarningTexts returns it as separate strings,
 * and WarningsToText puts it under a heading.
 */
#include "platform/report/text/warnings_text.h"

#include <fmt/format.h>

#include "platform/report/text/report_format.h"

namespace platform {

std::string WarningText(const ReportWarning& warning) {
  return fmt::format("{}: {} held {} entries; {} more were not kept", warning.kind, warning.what, warning.capacity,
                     warning.cut);
}

std::vector<std::string> WarningTexts(const std::vector<ReportWarning>& warnings) {
  std::vector<std::string> texts;
  for (const ReportWarning& warning : warnings) texts.push_back(WarningText(warning));
  return texts;
}

std::string WarningsToText(const std::vector<ReportWarning>& warnings) {
  std::string out;
  // Returning before Section leaves out the heading too, so a boot without warnings adds no text
  // at all.
  if (warnings.empty()) return out;
  Section(out, "Warnings (records a capacity cut short)");
  for (const ReportWarning& warning : warnings) Line(out, "  {}", WarningText(warning));
  return out;
}

}  // namespace platform
