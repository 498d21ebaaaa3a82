/*
 * Appends the summary to the text comparison as a heading and three lines. Each line is built the
 * same way: the entries are formatted into a list, then joined, or replaced by "none" when the
 * list is empty. An empty diff therefore still prints all three lines.
 */
#include "platform/report/diff/diff_summary_text.h"

#include <fmt/format.h>

#include "platform/report/diff/diff_summary.h"
#include "platform/report/text/report_format.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

// The separator goes in front of a part once out holds text, so none leads or trails: "a" and "b"
// with "; " give "a; b".
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

std::string StatusSide(const std::optional<CallbackStatusReport>& run) {
  return run ? StatusName(run->status) : std::string("(not run)");
}

std::string VerdictSide(const std::optional<SecurityVerdict>& verdict) {
  return verdict ? SecurityVerdictName(*verdict) : "(not judged)";
}

}  // namespace

void DiffSummaryText(const ReportDiff& diff, std::string& out) {
  const DiffSummary summary = SummarizeDiff(diff);
  Section(out, "Summary");
  std::vector<std::string> statuses;
  // The callback's name comes from whichever side ran it, so an entry needs at least one side.
  for (const ListDifference<CallbackStatusReport>& run : summary.statuses)
    statuses.push_back(fmt::format("{} {} -> {}", run.before ? run.before->callback : run.after->callback,
                                   StatusSide(run.before), StatusSide(run.after)));
  Line(out, "  statuses changed: {}", statuses.empty() ? "none" : Joined(statuses, "; "));
  std::vector<std::string> verdicts;
  for (const VerdictDifference& item : summary.verdicts)
    verdicts.push_back(fmt::format("{} {} -> {}", item.key, VerdictSide(item.before), VerdictSide(item.after)));
  Line(out, "  security verdicts changed: {}", verdicts.empty() ? "none" : Joined(verdicts, "; "));
  std::vector<std::string> counts;
  for (const SectionChangeCount& section : summary.counts)
    counts.push_back(fmt::format("{} {}", SectionKey(section.section), section.count));
  Line(out, "  changes per section: {}", counts.empty() ? "none" : Joined(counts, ", "));
}

}  // namespace platform
