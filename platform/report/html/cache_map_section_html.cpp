/*
 * Puts together the cache map section: the drawn bar and its legend on top, then the ranges as a
 * table beside the MTRR tables. The ranges come from the report's cache map and the registers from
 * its MSR writes, so either can be empty without the other.
 */
#include "platform/report/html/cache_map_html.h"
#include "platform/report/html/report_html_sections.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

namespace platform {

HtmlSection CacheMapHtml(const BootReport& report) {
  HtmlBuilder html;
  html.Raw(CacheMapSvg(report.cacheMap, "effective memory types at the end of PEI")).Raw(MemoryTypeLegend());
  html.Open("div", {{"class", "cache"}});
  html.Open("div").Element("h3", "Ranges").Open("table");
  TableHeading(html, {"from", "to (exclusive)", "type"});
  for (const CacheMapRange& range : report.cacheMap) {
    // The same class as the bar's rectangle, so row and drawing share their colour.
    const std::string typeClass = "swatch " + MemoryTypeClass(range.type);
    html.Open("tr").Element("td", Hex(range.base), {{"class", "num"}}).Element("td", Hex(range.end), {{"class", "num"}});
    html.Open("td").Open("i", {{"class", typeClass}}).Close("i");
    html.Text(" " + CacheTypeName(range.type)).Close("td").Close("tr");
  }
  html.Close("table");
  if (report.cacheMap.empty()) html.Raw(Quiet("(MTRRs not written)"));
  html.Close("div");
  html.Open("div").Raw(MtrrTables(report.msrWrites)).Close("div");
  html.Close("div");
  return {"cache-map", "Cache map and MTRRs", html.Take()};
}

}  // namespace platform
