// What a comparison leads with, ahead of its details: the statuses that changed, the security
// items whose verdict changed, and how many changes each compared section holds. Every printer of
// the comparison shows it first, right after the inputs of both boots.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/diff/report_diff.h"

namespace platform {

// A security item whose verdict differs, or that only one boot's summary has (none for the other).
struct VerdictDifference {
  std::string key;
  std::optional<SecurityVerdict> before;
  std::optional<SecurityVerdict> after;
};

// A section with changes and how many: the entries its details list (fields and blocks of the
// policy, items of a list, ranges of the cache map, values for a value section).
struct SectionChangeCount {
  ReportSectionId section;
  size_t count = 0;
};

struct DiffSummary {
  std::vector<ListDifference<CallbackStatusReport>> statuses;  // as ReportDiff::statuses
  std::vector<VerdictDifference> verdicts;                     // in the order of ReportDiff::security
  std::vector<SectionChangeCount> counts;                      // in the order of ReportSections
};

DiffSummary SummarizeDiff(const ReportDiff& diff);

// The ranges of each map that the other map does not have exactly, in address order: the cache
// map's changes as every printer lists them.
std::vector<CacheMapRange> CacheRangesOnlyIn(const std::vector<CacheMapRange>& map, const std::vector<CacheMapRange>& other);

}  // namespace platform
