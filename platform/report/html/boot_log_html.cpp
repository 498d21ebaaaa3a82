#include <fmt/format.h>

#include "platform/report/html/report_html_sections.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return Quiet("(none)");
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  HtmlBuilder html;
  html.Element("pre", text);
  return html.Take();
}

}  // namespace

std::vector<HtmlSection> BootLogHtml(const BootReport& report) {
  HtmlBuilder pcd;
  if (report.pcdWrites.empty()) pcd.Raw(Quiet("(none)"));
  pcd.Open("table");
  TableHeading(pcd, {"token", "value", "token space"});
  for (const PcdWriteReport& write : report.pcdWrites)
    TableRow(pcd, {fmt::format("{}", write.token), fmt::format("0x{:X}", write.value),
                   write.tokenSpace ? GuidText(*write.tokenSpace) : "-"});
  pcd.Close("table");

  HtmlBuilder msr;
  if (report.msrWrites.empty()) msr.Raw(Quiet("(none)"));
  msr.Open("details").Element("summary", fmt::format("{} writes, in order", report.msrWrites.size())).Open("table");
  TableHeading(msr, {"MSR", "value"});
  for (const MsrWriteReport& write : report.msrWrites)
    TableRow(msr, {fmt::format("0x{:X}", write.index), fmt::format("0x{:016X}", write.value)});
  msr.Close("table").Close("details");

  std::vector<HtmlSection> sections = {
      {"pcd-writes", "PCD writes", pcd.Take()},
      {"msr-writes", "MSR writes", msr.Take()},
      {"debug-output", "Debug output", Lines(report.debugLines)},
  };
  if (report.trace) sections.push_back({"trace", "Hardware access trace", Lines(*report.trace)});
  return sections;
}

}  // namespace platform
