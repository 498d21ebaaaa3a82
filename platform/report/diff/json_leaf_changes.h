// The leaves in which two values, as the boot report's JSON writes them, differ: the comparison's
// generic part. Where a section's readable comparison does not speak of a key, these name what
// differs in the key's own path and form, so a value the report states is never passed over
// because nobody wrote words for it yet.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

struct JsonLeafChange {
  std::string path;  // "markers[1]", "unlockHob[0].configUnlock"; empty for the value itself
  nlohmann::ordered_json before;  // null on a side that lacks the leaf
  nlohmann::ordered_json after;
};

// Objects key by key (keys only one side has compared with null), arrays element by element (an
// element only one side has, whole against null), anything else as one leaf.
void JsonLeafChanges(const nlohmann::ordered_json& before, const nlohmann::ordered_json& after, const std::string& path,
                     std::vector<JsonLeafChange>& out);

// A leaf in words: a string without its quotes, "(none)" for null, anything else as JSON text.
std::string JsonLeafText(const nlohmann::ordered_json& value);

// "flags 0x00000020 -> 0x00000040, name A -> B": the leaves of two items that differ.
std::string JsonLeafChangesText(const nlohmann::ordered_json& before, const nlohmann::ordered_json& after);

}  // namespace platform
