/*
 * Writes the summary as one JSON object by turning the lists from SummarizeDiff into two arrays
 * and, for the counts, an object keyed by section.
 */
#include "platform/report/diff/diff_summary_json.h"

#include <string>

#include "platform/report/diff/diff_summary.h"
#include "platform/text/guid_text.h"

namespace platform {

using json = nlohmann::ordered_json;

json DiffSummaryToJson(const ReportDiff& diff) {
  const DiffSummary summary = SummarizeDiff(diff);
  // Starts as an array so that no changes gives [] and not null, which a default json value would
  // be; the verdicts and counts below start typed for the same reason.
  json statuses = json::array();
  for (const ListDifference<CallbackStatusReport>& run : summary.statuses) {
    const auto side = [](const std::optional<CallbackStatusReport>& status) {
      return status ? json(StatusName(status->status)) : json(nullptr);
    };
    statuses.push_back({{"callback", run.before ? run.before->callback : run.after->callback},
                        {"before", side(run.before)},
                        {"after", side(run.after)}});
  }
  json verdicts = json::array();
  for (const VerdictDifference& item : summary.verdicts) {
    const auto side = [](const std::optional<SecurityVerdict>& verdict) {
      return verdict ? json(SecurityVerdictName(*verdict)) : json(nullptr);
    };
    verdicts.push_back({{"key", item.key}, {"before", side(item.before)}, {"after", side(item.after)}});
  }
  json counts = json::object();
  // ordered_json keeps insertion order, so the keys follow the order of the summary's counts.
  for (const SectionChangeCount& section : summary.counts) counts[std::string(SectionKey(section.section))] = section.count;
  return {{"statusesChanged", statuses}, {"securityVerdictsChanged", verdicts}, {"changes", counts}};
}

}  // namespace platform
