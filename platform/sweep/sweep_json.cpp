#include "platform/sweep/sweep_json.h"

#include "platform/sweep/sweep_summary.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;

json Ranges(const std::vector<OffsetRange>& ranges) {
  json list = json::array();
  // Nested braces whose pairs each begin with a string build a JSON object, so a one-byte range
  // still has both keys, with equal values.
  for (const OffsetRange& range : ranges) list.push_back({{"first", Hex(range.first)}, {"last", Hex(range.last)}});
  return list;
}

json Offsets(const std::vector<uint32_t>& offsets) {
  json list = json::array();
  for (const uint32_t offset : offsets) list.push_back(Hex(offset));
  return list;
}

json Change(const SweepOutcome& outcome, const SweepVariation& v) {
  return {{"offset", Hex(v.offset)}, {"own", Hex(outcome.current.at(v.offset))}, {"value", Hex(v.value)}};
}

json Pairs(const SweepOutcome& outcome) {
  json interactions = json::array();
  for (const SweepPairResult& pair : outcome.interactions) {
    json entry{{"first", Change(outcome, pair.pair.first)}, {"second", Change(outcome, pair.pair.second)}};
    if (pair.error) entry["error"] = *pair.error;
    json differences = json::array();
    for (const SweepPairDifference& d : pair.differences)
      differences.push_back({{"thing", d.thing}, {"before", d.before}, {"alone", d.alone}, {"together", d.together}});
    entry["differences"] = std::move(differences);
    interactions.push_back(std::move(entry));
  }
  return {{"boots", outcome.pairBoots}, {"interactions", std::move(interactions)}};
}

}  // namespace

json SweepToJson(const SweepOutcome& outcome) {
  const SweepPlan& plan = outcome.plan;
  json boots = json::array();
  for (const SweepResult& result : outcome.results) {
    json boot{{"offset", Hex(result.variation.offset)},
              {"own", Hex(outcome.current.at(result.variation.offset))},
              {"value", Hex(result.variation.value)}};
    if (result.error) boot["error"] = *result.error;
    json changes = json::array();
    for (const ChangedThing& change : result.changes)
      changes.push_back({{"thing", change.thing}, {"before", change.before}, {"after", change.after}});
    boot["changes"] = std::move(changes);
    boots.push_back(std::move(boot));
  }

  const SweepSummary summary = SummarizeSweep(outcome);
  json failed = json::array();
  for (const SweepVariation& v : summary.failed) failed.push_back({{"offset", Hex(v.offset)}, {"value", Hex(v.value)}});
  json collisions = json::array();
  for (const SweepCollision& collision : summary.collisions)
    collisions.push_back({{"thing", collision.thing}, {"offsets", Offsets(collision.offsets)}});

  json sweep{{"variable", plan.variable},
             {"offsets", {{"first", Hex(plan.first)}, {"last", Hex(plan.last)}}},
             {"values", SweepValuesText(plan.values)},
             {"boots", std::move(boots)}};
  // Only in a sweep of pairs, so that the JSON of a single-byte sweep stays as it was.
  if (plan.pairs) sweep["pairs"] = Pairs(outcome);
  sweep["summary"] = json{{"boots", summary.boots},
                          {"matter", Offsets(summary.matter)},
                          {"dead", Ranges(summary.dead)},
                          {"notVaried", Ranges(summary.notVaried)},
                          {"readByMappingRows", Offsets(summary.rowRead)},
                          {"readByMappingRowsUnchanged", Offsets(summary.rowReadUnchanged)},
                          {"failed", std::move(failed)},
                          {"collisions", std::move(collisions)}};
  return sweep;
}

}  // namespace platform
