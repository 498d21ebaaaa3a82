#include "platform/sweep/sweep_summary.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/report/model/policy_sources.h"

#include "platform/text/number_text.h"

namespace platform {
namespace {

// Offsets must arrive in ascending order, since only the last range can grow: 4, 5, 7 gives 4-5
// and 7-7.
void Extend(std::vector<OffsetRange>& ranges, uint32_t offset) {
  if (!ranges.empty() && ranges.back().last + 1 == offset) {
    ranges.back().last = offset;
    return;
  }
  ranges.push_back({offset, offset});
}

}  // namespace

SweepSummary SummarizeSweep(const SweepOutcome& outcome) {
  SweepSummary summary;
  summary.boots = outcome.results.size();
  // Offset -> whether some boot of it changed anything; an offset without boots is absent.
  std::map<uint32_t, bool> mattering;
  std::vector<std::string> order;
  std::map<std::string, std::vector<uint32_t>> reached;
  for (const SweepResult& result : outcome.results) {
    const uint32_t offset = result.variation.offset;
    // A new entry starts as false, and once one boot of the offset has changed something or
    // failed, it stays true.
    mattering[offset] = mattering[offset] || result.error || !result.changes.empty();
    if (result.error) summary.failed.push_back(result.variation);
    for (const ChangedThing& change : result.changes) {
      if (IsSummedThing(change.thing)) continue;
      auto [entry, added] = reached.try_emplace(change.thing);
      if (added) order.push_back(change.thing);
      // Skips only repeats that follow each other; the sort and unique below remove the others
      // when results of different offsets are interleaved.
      if (entry->second.empty() || entry->second.back() != offset) entry->second.push_back(offset);
    }
  }
  // A 64-bit counter lets the loop end even when last is 0xFFFFFFFF.
  for (uint64_t offset = outcome.plan.first; offset <= outcome.plan.last; ++offset) {
    const auto found = mattering.find(static_cast<uint32_t>(offset));
    if (found == mattering.end())
      Extend(summary.notVaried, static_cast<uint32_t>(offset));
    else if (found->second)
      summary.matter.push_back(found->first);
    else
      Extend(summary.dead, found->first);
  }
  // The set merges bytes read by several rows and yields them in ascending order.
  std::set<uint32_t> rowRead;
  for (const PolicySourceReport& source : MappingRowSources(outcome.plan.variable))
    for (uint32_t k = 0; k < source.width; ++k)
      if (source.offset + k >= outcome.plan.first && source.offset + k <= outcome.plan.last) rowRead.insert(source.offset + k);
  for (const uint32_t offset : rowRead) {
    summary.rowRead.push_back(offset);
    const auto found = mattering.find(offset);
    // The offset must have been booted: a byte that was not varied says nothing about its effect.
    if (found != mattering.end() && !found->second) summary.rowReadUnchanged.push_back(offset);
  }
  // Walks order and not the map, whose keys are sorted by name, to keep the sequence in which
  // things were first met.
  for (const std::string& thing : order) {
    std::vector<uint32_t> offsets = reached[thing];
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    if (offsets.size() > 1) summary.collisions.push_back({thing, std::move(offsets)});
  }
  return summary;
}

std::string OffsetRangeText(const OffsetRange& range) {
  return range.first == range.last ? Hex(range.first) : Hex(range.first) + "-" + Hex(range.last);
}

}  // namespace platform
