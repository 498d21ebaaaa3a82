#include "platform/sweep/sweep_interaction.h"

#include <map>
#include <optional>

#include "platform/sweep/changed_things.h"

namespace platform {
namespace {

constexpr const char* Made = "made";
constexpr const char* Failed = "failed";

// What the single boots together make of one thing.
struct Alone {
  std::string before;
  std::optional<std::string> first;   // none: the first byte alone leaves it
  std::optional<std::string> second;  // none: the second byte alone leaves it
};

std::string AloneText(const Alone& alone) {
  if (!alone.first) return *alone.second;
  if (!alone.second || *alone.second == *alone.first) return *alone.first;
  return *alone.first + " | " + *alone.second;
}

}  // namespace

SweepPairResult PairResultOf(const SweepPair& pair, const SweepResult& first, const SweepResult& second,
                             const SweepResult& joint) {
  SweepPairResult result{pair, std::nullopt, {}};
  const bool aloneFailed = first.error || second.error;
  if (aloneFailed || joint.error) {
    if (aloneFailed == joint.error.has_value()) return result;
    if (joint.error) result.error = joint.error;
    result.differences.push_back({"boot", Made, aloneFailed ? Failed : Made, joint.error ? Failed : Made});
    return result;
  }

  // In the order the single boots name the things, then those only the pair's boot names.
  std::vector<std::string> order;
  std::map<std::string, Alone> alone;
  const auto addAlone = [&](const SweepResult& single, std::optional<std::string> Alone::*side) {
    for (const ChangedThing& change : single.changes) {
      if (IsSummedThing(change.thing)) continue;
      auto [entry, added] = alone.try_emplace(change.thing, Alone{change.before, {}, {}});
      if (added) order.push_back(change.thing);
      entry->second.*side = change.after;
    }
  };
  addAlone(first, &Alone::first);
  addAlone(second, &Alone::second);
  std::map<std::string, const ChangedThing*> together;
  for (const ChangedThing& change : joint.changes) {
    if (IsSummedThing(change.thing)) continue;
    together.emplace(change.thing, &change);
  }

  for (const std::string& thing : order) {
    const Alone& single = alone.at(thing);
    const auto found = together.find(thing);
    const std::string value = found == together.end() ? single.before : found->second->after;
    if (value == single.first || value == single.second) continue;
    result.differences.push_back({thing, single.before, AloneText(single), value});
  }
  for (const ChangedThing& change : joint.changes) {
    if (IsSummedThing(change.thing) || alone.count(change.thing) != 0) continue;
    result.differences.push_back({change.thing, change.before, change.before, change.after});
  }
  return result;
}

}  // namespace platform
