/*
 * Walks two JSON values together and records the places where they differ, and can join these into
 * one line of text. Equal subtrees end the recursion at once, so only differences reach the
 * output.
 */
#include "platform/report/diff/json_leaf_changes.h"

#include <fmt/format.h>

#include <algorithm>

namespace platform {

using json = nlohmann::ordered_json;

void JsonLeafChanges(const json& before, const json& after, const std::string& path, std::vector<JsonLeafChange>& out) {
  if (before == after) return;
  const auto at = [&path](const std::string& key) { return path.empty() ? key : path + "." + key; };
  if (before.is_object() && after.is_object()) {
    // A missing key is passed as null, so a key that is null on one side and absent on the other
    // counts as equal.
    for (const auto& [key, value] : before.items())
      JsonLeafChanges(value, after.contains(key) ? after[key] : json(nullptr), at(key), out);
    for (const auto& [key, value] : after.items())
      if (!before.contains(key)) JsonLeafChanges(json(nullptr), value, at(key), out);
    return;
  }
  if (before.is_array() && after.is_array()) {
    // Elements pair by position, not by content: [1, 2] against [0, 1, 2] gives three changes, 1
    // -> 0, 2 -> 1 and (none) -> 2.
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i)
      JsonLeafChanges(i < before.size() ? before[i] : json(nullptr), i < after.size() ? after[i] : json(nullptr),
                      fmt::format("{}[{}]", path, i), out);
    return;
  }
  // Reached by differing scalars and by values of different kinds, so an object against null is
  // one leaf, not split into keys.
  out.push_back({path, before, after});
}

std::string JsonLeafText(const json& value) {
  if (value.is_null()) return "(none)";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::string JsonLeafChangesText(const json& before, const json& after) {
  std::vector<JsonLeafChange> changes;
  JsonLeafChanges(before, after, "", changes);
  std::string text;
  for (const JsonLeafChange& change : changes)
    text += fmt::format("{}{}{}{} -> {}", text.empty() ? "" : ", ", change.path, change.path.empty() ? "" : " ",
                        JsonLeafText(change.before), JsonLeafText(change.after));
  return text;
}

}  // namespace platform
