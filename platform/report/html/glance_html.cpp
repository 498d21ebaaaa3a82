/*
 * Builds the page's summary section: tiles with the main figures, then the three lists of
 * warnings, then a table of statuses. The sum in the warnings tile covers the same three lists
 * that are written out below it, so a list added to one place belongs in the other too.
 */
#include <fmt/format.h>

#include <algorithm>

#include "platform/report/html/report_html_sections.h"
#include "platform/report/text/warnings_text.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

// Without a status, extra is the whole cell, such as "(not run)"; with one, it is appended to the
// status name, so it has to bring its own separator.
void StatusRow(HtmlBuilder& html, std::string_view who, std::optional<EFI_STATUS> status, std::string_view extra = {}) {
  html.Open("tr").Element("td", who);
  if (!status) {
    html.Element("td", extra, {{"class", "quiet"}});
  } else {
    const std::string text = StatusName(*status) + std::string(extra);
    // Only zero, EFI_SUCCESS, counts as good; a warning status is marked bad like an error.
    html.Element("td", text, {{"class", *status == 0 ? "good" : "bad"}});
  }
  html.Close("tr");
}

void Tile(HtmlBuilder& html, std::string_view label, std::string_view value, std::string_view valueClass = {}) {
  html.Open("div").Element("b", label);
  if (valueClass.empty())
    html.Element("span", value);
  else
    html.Element("span", value, {{"class", valueClass}});
  html.Close("div");
}

void Warnings(HtmlBuilder& html, const char* title, const std::vector<std::string>& lines) {
  // An empty list leaves no heading behind.
  if (lines.empty()) return;
  html.Element("h3", title, {{"class", "warn"}}).Open("ul", {{"class", "warn"}});
  for (const std::string& line : lines) html.Element("li", line);
  html.Close("ul");
}

}  // namespace

HtmlSection GlanceHtml(const BootReport& report) {
  HtmlBuilder html;
  std::string postCodes;
  // The text is still empty at the first code, which therefore gets no space before it.
  for (uint32_t code : report.postCodes) postCodes += fmt::format("{}0x{:04X}", postCodes.empty() ? "" : " ", code);
  const size_t warnings = report.warnings.size() + report.bootErrors.size() + report.guestErrors.size();
  html.Open("div", {{"class", "glance"}});
  Tile(html, "virtual time", fmt::format("{} us", report.timeUs));
  Tile(html, "deepest stack use", fmt::format("{} bytes", report.stackBytes));
  Tile(html, "POST codes (port 0x80)", postCodes.empty() ? "(none)" : postCodes);
  Tile(html, "warnings", warnings == 0 ? "none" : fmt::format("{}", warnings), warnings == 0 ? "good" : "bad");
  const auto open = std::count_if(report.security.items.begin(), report.security.items.end(),
                                  [](const SecurityItemReport& item) { return item.verdict == SecurityVerdict::Open; });
  // With no items the tile is left out, as a count of zero open items would otherwise read as
  // "every item holds".
  if (!report.security.items.empty())
    Tile(html, "security", open == 0 ? std::string("every item holds") : fmt::format("{} open", open), open == 0 ? "good" : "bad");
  html.Close("div");

  // A record cut short and a boot that lacked a stand-in explain every section below: first.
  Warnings(html, "Warnings (records a capacity cut short)", WarningTexts(report.warnings));
  Warnings(html, "Boot errors (stand-ins that could not do their part)", report.bootErrors);
  Warnings(html, "Accesses a real device would not accept", report.guestErrors);

  html.Element("h3", "Statuses").Open("table");
  TableHeading(html, {"run", "status"});
  // extra is given only when the entry has no status, so nothing is appended to a real one.
  StatusRow(html, "entry", report.entryStatus, report.entryStatus ? "" : "(not run)");
  for (const CallbackStatusReport& run : report.callbacks) StatusRow(html, run.callback, run.status);
  // The hook's status and value are shown only if it was called.
  if (report.hook.called)
    StatusRow(html, "PlatformHook", report.hook.status, fmt::format(", value 0x{:08X}", report.hook.value));
  else
    StatusRow(html, "PlatformHook", std::nullopt, "(not called)");
  html.Close("table");
  return {"glance", "The boot at a glance", html.Take()};
}

}  // namespace platform
