/*
 * Writes the summary section of the comparison page. An empty diff gets one sentence and an early
 * return, so SummarizeDiff runs only when something differs. Otherwise it writes changed statuses,
 * changed verdicts and a table of counts, with "none" in place of either of the first two tables
 * when it would have no rows.
 */
#include <fmt/format.h>

#include "platform/report/diff/diff_summary.h"
#include "platform/report/diff/report_diff_html_sections.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

std::string StatusSide(const std::optional<CallbackStatusReport>& run) {
  return HtmlEscape(run ? StatusName(run->status) : std::string("(not run)"));
}

}  // namespace

// The verdict's name is both the text and the CSS class, so renaming a verdict also changes which
// style applies.
std::string VerdictMarkup(std::optional<SecurityVerdict> verdict) {
  if (!verdict) return HtmlEscape("(not judged)");
  const char* name = SecurityVerdictName(*verdict);
  HtmlBuilder html;
  html.Element("span", name, {{"class", name}});
  return html.Take();
}

void DiffSummaryHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  HtmlBuilder html;
  if (diff.Empty()) {
    html.Raw(Quiet("Both boots left the same report."));
    sections.push_back({"summary", "No differences", html.Take()});
    return;
  }
  const DiffSummary summary = SummarizeDiff(diff);
  html.Element("h3", "Statuses changed");
  if (summary.statuses.empty()) html.Raw(Quiet("none"));
  if (!summary.statuses.empty()) {
    DiffTableStart(html, "callback");
    for (const ListDifference<CallbackStatusReport>& run : summary.statuses) {
      // At least one side must be present, because the name is read from after when before is
      // missing.
      html.Open("tr", {{"class", DiffChangeName(run.change)}})
          .Element("td", run.before ? run.before->callback : run.after->callback);
      DiffSides(html, StatusSide(run.before), StatusSide(run.after));
      html.Close("tr");
    }
    html.Close("table");
  }
  html.Element("h3", "Security verdicts changed");
  if (summary.verdicts.empty()) html.Raw(Quiet("none"));
  if (!summary.verdicts.empty()) {
    DiffTableStart(html, "item");
    for (const VerdictDifference& item : summary.verdicts) {
      html.Open("tr", {{"class", "changed"}}).Element("td", item.key);
      DiffSides(html, VerdictMarkup(item.before), VerdictMarkup(item.after));
      html.Close("tr");
    }
    html.Close("table");
  }
  html.Element("h3", "Changes per section");
  html.Open("table", {{"class", "counts"}});
  TableHeading(html, {"section", "changes"});
  for (const SectionChangeCount& section : summary.counts) {
    // The section key is both the link's text and its target, so the link leads somewhere only if
    // the page uses that key as the section's id.
    const std::string target = fmt::format("#{}", SectionKey(section.section));
    html.Open("tr").Open("td").Element("a", SectionKey(section.section), {{"href", target}}).Close("td");
    html.Element("td", fmt::format("{}", section.count), {{"class", "num"}}).Close("tr");
  }
  html.Close("table");
  sections.push_back({"summary", "Summary", html.Take()});
}

}  // namespace platform
