/*
 * Turns the boot's recorded lists into page sections: PCD writes and MSR writes as tables, debug
 * output and the hardware access trace as plain text. Rows and lines keep the order of the vectors
 * they come from, and each section is built apart from the others.
 */
#include <fmt/format.h>

#include "platform/report/html/report_html_sections.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  // An empty list gives a quiet note instead of an empty pre block.
  if (lines.empty()) return Quiet("(none)");
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  HtmlBuilder html;
  html.Element("pre", text);
  return html.Take();
}

}  // namespace

HtmlSection PcdWritesHtml(const std::vector<PcdWriteReport>& writes) {
  HtmlBuilder pcd;
  // The table and its heading follow even after the note, so an empty list shows both.
  if (writes.empty()) pcd.Raw(Quiet("(none)"));
  pcd.Open("table");
  TableHeading(pcd, {"token", "value", "token space"});
  for (const PcdWriteReport& write : writes)
    TableRow(pcd, {fmt::format("{}", write.token), fmt::format("0x{:X}", write.value),
                   write.tokenSpace ? GuidText(*write.tokenSpace) : "-"});
  pcd.Close("table");
  return {"pcd-writes", "PCD writes", pcd.Take()};
}

HtmlSection MsrWritesHtml(const std::vector<MsrWriteReport>& writes) {
  HtmlBuilder msr;
  if (writes.empty()) msr.Raw(Quiet("(none)"));
  msr.Open("details").Element("summary", fmt::format("{} writes, in order", writes.size())).Open("table");
  TableHeading(msr, {"MSR", "value"});
  // Values are padded to 16 digits, the full 64 bits, so the same bit stands in the same column on
  // every row.
  for (const MsrWriteReport& write : writes)
    TableRow(msr, {fmt::format("0x{:X}", write.index), fmt::format("0x{:016X}", write.value)});
  msr.Close("table").Close("details");
  return {"msr-writes", "MSR writes", msr.Take()};
}

HtmlSection DebugOutputHtml(const std::vector<std::string>& lines) { return {"debug-output", "Debug output", Lines(lines)}; }

HtmlSection TraceHtml(const std::vector<std::string>& trace) { return {"trace", "Hardware access trace", Lines(trace)}; }

}  // namespace platform
