#include "platform/sweep/sweep_text.h"

#include <fmt/format.h>

#include "platform/report/text/report_format.h"
#include "platform/sweep/sweep_summary.h"

namespace platform {
namespace {

// Where the changes start on a row, so that the further changes of a boot line up under the first.
constexpr size_t ChangeColumn = 30;

std::string Offsets(const std::vector<uint32_t>& offsets) {
  std::string text;
  for (const uint32_t offset : offsets) text += (text.empty() ? "" : ", ") + Hex(offset);
  return text;
}

std::string Ranges(const std::vector<OffsetRange>& ranges) {
  std::string text;
  for (const OffsetRange& range : ranges) text += (text.empty() ? "" : ", ") + OffsetRangeText(range);
  return text;
}

// Counts bytes, not ranges. Both ends are inclusive, hence the added one: 0x10-0x1F and 0x30 give
// 16 + 1 = 17.
size_t Bytes(const std::vector<OffsetRange>& ranges) {
  size_t bytes = 0;
  for (const OffsetRange& range : ranges) bytes += range.last - range.first + 1;
  return bytes;
}

std::string Change(const SweepVariation& v) { return fmt::format("0x{:04X}=0x{:02X}", v.offset, v.value); }

std::string Short(const SweepPair& pair) {
  return Hex(pair.first.offset) + "=" + Hex(pair.first.value) + "+" + Hex(pair.second.offset) + "=" + Hex(pair.second.value);
}

void Interactions(std::string& out, const SweepOutcome& outcome) {
  const std::string title = fmt::format("Pairs that interact ({} of {} pair boots): how their boot differs from their two "
                                        "single boots",
                                        outcome.interactions.size(), outcome.pairBoots);
  Section(out, title.c_str());
  Line(out, "first        second       differs  thing: before -> alone, together");
  for (const SweepPairResult& pair : outcome.interactions) {
    const std::string head = fmt::format("{}  {}  {:<7}  ", Change(pair.pair.first), Change(pair.pair.second),
                                         pair.differences.size());
    for (size_t i = 0; i < pair.differences.size(); ++i) {
      const SweepPairDifference& d = pair.differences[i];
      Line(out, "{}{}: {} -> alone {}, together {}", i == 0 ? head : std::string(head.size(), ' '), d.thing, d.before,
           d.alone, d.together);
    }
    if (pair.error) Line(out, "{}the pair's boot failed: {}", std::string(head.size(), ' '), *pair.error);
  }
}

}  // namespace

std::string SweepToText(const SweepOutcome& outcome) {
  const SweepPlan& plan = outcome.plan;
  std::string out;
  if (plan.pairs)
    Line(out, "Sweep of {}, offsets {}-{}, values {}, with pairs: {} boots and {} pair boots", plan.variable, Hex(plan.first),
         Hex(plan.last), SweepValuesText(plan.values), outcome.results.size(), outcome.pairBoots);
  else
    Line(out, "Sweep of {}, offsets {}-{}, values {}: {} boots", plan.variable, Hex(plan.first), Hex(plan.last),
         SweepValuesText(plan.values), outcome.results.size());
  Section(out, "offset  own   value  changes  what changed");
  for (const SweepResult& result : outcome.results) {
    const uint32_t offset = result.variation.offset;
    const std::string head = fmt::format("0x{:04X}  0x{:02X}  0x{:02X}   ", offset, outcome.current.at(offset),
                                         result.variation.value);
    if (result.error) {
      Line(out, "{}failed   {}", head, *result.error);
      continue;
    }
    if (result.changes.empty()) {
      Line(out, "{}0", head);
      continue;
    }
    for (size_t i = 0; i < result.changes.size(); ++i) {
      const ChangedThing& change = result.changes[i];
      const std::string what = fmt::format("{}: {} -> {}", change.thing, change.before, change.after);
      if (i == 0)
        Line(out, "{}{:<7}  {}", head, result.changes.size(), what);
      else
        Line(out, "{}{}", std::string(ChangeColumn, ' '), what);
    }
  }

  if (plan.pairs) Interactions(out, outcome);

  const SweepSummary summary = SummarizeSweep(outcome);
  Section(out, "Summary");
  Line(out, "  bytes that matter ({}): {}", summary.matter.size(), summary.matter.empty() ? "none" : Offsets(summary.matter));
  Line(out, "  dead bytes ({}): {}", Bytes(summary.dead), summary.dead.empty() ? "none" : Ranges(summary.dead));
  Line(out, "  read by the mapping rows ({}): {}", summary.rowRead.size(), summary.rowRead.empty() ? "none" : Offsets(summary.rowRead));
  if (!summary.rowReadUnchanged.empty())
    Line(out, "    of those, changed nothing on their own ({}): {}", summary.rowReadUnchanged.size(),
         Offsets(summary.rowReadUnchanged));
  if (!summary.notVaried.empty())
    Line(out, "  not varied, every value asked for is the byte's own ({}): {}", Bytes(summary.notVaried),
         Ranges(summary.notVaried));
  if (!summary.failed.empty()) {
    std::string failed;
    for (const SweepVariation& v : summary.failed) failed += (failed.empty() ? "" : ", ") + Hex(v.offset) + "=" + Hex(v.value);
    Line(out, "  failed boots ({}): {}", summary.failed.size(), failed);
  }
  Line(out, "  collisions ({}){}", summary.collisions.size(), summary.collisions.empty() ? ": none" : ":");
  for (const SweepCollision& collision : summary.collisions)
    Line(out, "    {}: {}", collision.thing, Offsets(collision.offsets));
  if (plan.pairs) {
    std::string pairs;
    for (const SweepPairResult& pair : outcome.interactions) pairs += (pairs.empty() ? "" : ", ") + Short(pair.pair);
    Line(out, "  pairs that interact ({} of {} pair boots): {}", outcome.interactions.size(), outcome.pairBoots,
         pairs.empty() ? "none" : pairs);
  }
  return out;
}

}  // namespace platform
