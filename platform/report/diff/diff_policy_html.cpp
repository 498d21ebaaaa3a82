/*
 * Builds two sections of the comparison page, one for policy blocks and one for the cache map.
 * Each function appends at most one section and returns without one when the diff holds nothing
 * for it. A policy block gets a heading, then either a single row if one boot lacks it, or its
 * size, function and field changes if both have it. The cache map is drawn for both boots,
 * followed by a table of the ranges they do not share.
 */
#include <fmt/format.h>

#include "platform/report/model/policy_fill.h"
#include "platform/report/html/cache_map_html.h"
#include "platform/report/diff/diff_summary.h"
#include "platform/report/diff/report_diff_html_sections.h"
#include "platform/report/text/policy_text.h"
#include "platform/report/html/report_html_sections.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

const char* TableName(PolicyStage stage) { return stage == PolicyStage::PreMem ? "pre-memory" : "post-memory"; }
const char* WidthName(uint8_t width) { return width == 1 ? "byte" : width == 2 ? "word" : "dword"; }

// Byte and word fields are mostly counts, ratios and power values, so they get their decimal value
// too, as in the text comparison; dwords are mostly flag sets and addresses. Bytes still holding the
// silicon default's fill read as fill, with no decimal: no one chose that value.
std::string FieldValue(uint32_t value, uint8_t width, uint8_t fill) {
  if (fill != 0) return HtmlEscape(PolicyValueText(value, width, fill));
  // Two hex digits per byte of width: 320 in a word gives 0x0140 (320), and 32 in a dword gives
  // 0x00000020 alone.
  const std::string hex = fmt::format("0x{:0{}X}", value, 2u * width);
  return HtmlEscape(width <= 2 ? fmt::format("{} ({})", hex, value) : hex);
}

}  // namespace

void DiffPolicyHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  if (diff.blocks.empty()) return;
  HtmlBuilder html;
  for (const PolicyBlockDifference& block : diff.blocks) {
    html.Element("h3", fmt::format("{} ({})", block.block, TableName(block.table)));
    // A block only one boot has shows its size on that side; the continue keeps it out of the code
    // below, which compares two present blocks.
    if (block.change != DiffChange::Changed) {
      html.Open("table", {{"class", "diff"}});
      DiffRowStart(html, block.change);
      const std::string present = HtmlEscape(fmt::format("{} bytes", block.change == DiffChange::Removed ? block.sizeBefore : block.sizeAfter));
      DiffSides(html, block.change == DiffChange::Removed ? present : "(no such block)",
                block.change == DiffChange::Added ? present : "(no such block)");
      html.Close("tr").Close("table");
      continue;
    }
    if (block.sizeBefore != block.sizeAfter)
      html.Element("p", fmt::format("size {} -> {} bytes", block.sizeBefore, block.sizeAfter));
    for (const ListDifference<CodeReference>& function : block.functions) {
      const auto side = [](const std::optional<CodeReference>& code) { return code ? code->symbol : std::string("(none)"); };
      // One side may be empty but not both, since the offset is read from after whenever before is
      // missing. A dword at 0x10 that names function F only in the second boot reads "dword 0x10
      // names (none) -> F".
      const CodeReference& at = function.before ? *function.before : *function.after;
      html.Element("p", fmt::format("dword 0x{:X} names {} -> {}", at.offset, side(function.before), side(function.after)));
    }
    // A block can differ in size or functions alone; without this check it would get a table of
    // headings and no rows.
    if (block.fields.empty()) continue;
    html.Open("table", {{"class", "diff policy-block"}});
    TableHeading(html, {"offset", "width", "base boot (before)", "other boot (after)", "set by"});
    for (const BlockFieldDifference& field : block.fields) {
      const std::string note = BoardStepNote(field.boardStep);
      const std::string sources = PolicySourceList(field.sources) + (note.empty() ? "" : "; " + note);
      html.Open("tr", {{"class", "changed"}});
      html.Element("td", fmt::format("0x{:02X}", field.offset), {{"class", "num"}}).Element("td", WidthName(field.width));
      // Each side has its own fill, so one cell can read as untouched default while the other
      // shows a number. FieldValue has escaped the text already, hence Raw.
      html.Open("td", {{"class", "num side-before"}}).Raw(FieldValue(field.before, field.width, field.beforeFill)).Close("td");
      html.Open("td", {{"class", "num side-after"}}).Raw(FieldValue(field.after, field.width, field.afterFill)).Close("td");
      html.Element("td", sources.empty() ? "-" : sources, {{"class", sources.empty() ? "quiet" : "num"}});
      html.Close("tr");
    }
    html.Close("table");
  }
  sections.push_back({"policy", "Policy blocks", html.Take()});
}

void DiffCacheMapHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  if (!diff.cacheMap) return;
  HtmlBuilder html;
  html.Raw(CacheMapSvg(diff.cacheMap->before, "base boot (before)"));
  html.Raw(CacheMapSvg(diff.cacheMap->after, "other boot (after)"));
  html.Raw(MemoryTypeLegend());
  // The ranges of each map that the other does not have exactly.
  DiffTableStart(html);
  const auto rangeText = [](const CacheMapRange& range) {
    return HtmlEscape(fmt::format("[{}, {}) {}", Hex(range.base), Hex(range.end), CacheTypeName(range.type)));
  };
  // An empty map has no ranges for the loops below to list, so this row stands in for them on the
  // side concerned.
  const auto unwritten = [&html](DiffChange change) {
    DiffRowStart(html, change);
    const std::string text = HtmlEscape("(MTRRs not written)");
    DiffSides(html, change == DiffChange::Removed ? text : "", change == DiffChange::Added ? text : "");
    html.Close("tr");
  };
  if (diff.cacheMap->before.empty()) unwritten(DiffChange::Removed);
  // Ranges must match exactly: one that keeps its base but moves its end shows twice, as removed
  // here and as added in the second loop.
  for (const CacheMapRange& range : CacheRangesOnlyIn(diff.cacheMap->before, diff.cacheMap->after)) {
    DiffRowStart(html, DiffChange::Removed);
    DiffSides(html, rangeText(range), "");
    html.Close("tr");
  }
  if (diff.cacheMap->after.empty()) unwritten(DiffChange::Added);
  for (const CacheMapRange& range : CacheRangesOnlyIn(diff.cacheMap->after, diff.cacheMap->before)) {
    DiffRowStart(html, DiffChange::Added);
    DiffSides(html, "", rangeText(range));
    html.Close("tr");
  }
  html.Close("table");
  sections.push_back({"cache-map", "Cache map", html.Take()});
}

}  // namespace platform
