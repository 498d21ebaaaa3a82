/*
 * Draws the policy fields that differ from the silicon defaults, gathered under a heading for each
 * block. PolicyHtml walks the changes once, finds each run that shares table and block, and splits
 * the run into tables of limited length. It relies on the changes arriving grouped: a block whose
 * changes were scattered would get several headings, each with its own count.
 */
#include <fmt/format.h>

#include "platform/report/text/policy_text.h"
#include "platform/report/text/report_format.h"
#include "platform/report/html/report_html_sections.h"

namespace platform {
namespace {

const char* TableName(PolicyStage stage) { return stage == PolicyStage::PreMem ? "pre-memory" : "post-memory"; }
// Any width other than 1 or 2 is called a dword.
const char* WidthName(uint8_t width) { return width == 1 ? "byte" : width == 2 ? "word" : "dword"; }

std::string Hex(uint32_t value, int digits) {
  std::string text;
  AppendFixedHex(text, value, digits);
  return text;
}

// Also the limit for the "long" class: 24 fields fit one table, 25 need a second one and get the
// full width of the page.
constexpr size_t RowsPerTable = 24;

void ChangeRow(HtmlBuilder& html, const PolicyChangeReport& change) {
  const std::string note = BoardStepNote(change.boardStep);
  const std::string sources = PolicySourceList(change.sources) + (note.empty() ? "" : "; " + note);
  html.Open("tr");
  html.Element("td", Hex(change.offset, 2), {{"class", "num"}}).Element("td", WidthName(change.width));
  // Two digits for each byte of the field, so a word holding 5 prints with four digits and leading
  // zeros show its size.
  html.Element("td", Hex(change.before, 2 * change.width), {{"class", "num"}});
  html.Element("td", Hex(change.after, 2 * change.width) + (change.code ? " " + CodeReferenceText(*change.code) : ""),
               {{"class", "num"}});
  if (sources.empty())
    html.Element("td", "-", {{"class", "quiet"}});
  else
    html.Element("td", sources, {{"class", "num"}});
  html.Close("tr");
}

}  // namespace

HtmlSection PolicyHtml(const PolicyReport& policy) {
  HtmlBuilder html;
  html.Element("p", fmt::format("{} table: {} blocks, {} table: {} blocks, {} fields changed against the silicon defaults",
                                TableName(PolicyStage::PreMem), policy.pre.size(), TableName(PolicyStage::PostMem),
                                policy.post.size(), policy.changes.size()));
  if (policy.changes.empty()) html.Raw(Quiet("(no field differs from the silicon defaults)"));
  // Changes come grouped by table and block already. A long run is laid out as several tables side
  // by side, so that a block of a hundred changed fields still reads (and prints) as one block.
  html.Open("div", {{"class", "columns"}});
  // No step in the loop head: first moves to end at the bottom. The change at first matches
  // itself, so a run has at least one row and the loop advances.
  for (size_t first = 0; first < policy.changes.size();) {
    const PolicyChangeReport& head = policy.changes[first];
    size_t end = first;
    while (end < policy.changes.size() && policy.changes[end].table == head.table && policy.changes[end].block == head.block)
      ++end;
    html.Open("div", {{"class", end - first > RowsPerTable ? "policy-block long" : "policy-block"}});
    html.Element("h3", fmt::format("{} ({}): {} field{}", head.block, TableName(head.table), end - first,
                                   end - first == 1 ? "" : "s"));
    html.Open("div", {{"class", "columns"}});
    for (size_t row = first; row < end; ++row) {
      // Counted from the start of the run, not of the list. A block of 50 fields opens tables at
      // rows 0, 24 and 48, the last with two rows.
      if ((row - first) % RowsPerTable == 0) {
        // Closes the previous table, if there is one; the last table of the run is closed after
        // the loop.
        if (row != first) html.Close("table");
        html.Open("table", {{"class", "policy-fields"}});
        TableHeading(html, {"offset", "width", "before (default)", "after", "set by"});
      }
      ChangeRow(html, policy.changes[row]);
    }
    // Closes, in order, the last table, the inner columns and the block.
    html.Close("table").Close("div").Close("div");
    first = end;
  }
  html.Close("div");
  return {"policy", "Policy changes", html.Take()};
}

}  // namespace platform
