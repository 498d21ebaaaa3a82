/*
 * Converts one boot's result to a line of JSON and back. The fields are told apart by position
 * alone, so writer and parser must change together.
 */
#include "platform/sweep/sweep_record.h"

#include <nlohmann/json.hpp>

namespace platform {

using json = nlohmann::json;

std::string SweepResultLine(const SweepResult& result) {
  json changes = json::array();
  for (const ChangedThing& change : result.changes) changes.push_back({change.thing, change.before, change.after});
  const json line = {result.variation.offset, result.variation.value,
                     result.error ? json(*result.error) : json(nullptr), std::move(changes)};
  // A message can hold any byte the board's files did; replacing what is not UTF-8 keeps the line
  // writable instead of failing the sweep.
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<SweepResult> ParseSweepResultLine(std::string_view line) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check turns into no result.
  const json parsed = json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != 4) return std::nullopt;
  const json& offset = parsed[0];
  const json& value = parsed[1];
  // The unsigned test rejects negative numbers and fractions, and the range is checked on 64 bits
  // before narrowing. Without that, a byte value of 256 would be read as 0.
  if (!offset.is_number_unsigned() || offset.get<uint64_t>() > UINT32_MAX) return std::nullopt;
  if (!value.is_number_unsigned() || value.get<uint64_t>() > 0xFF) return std::nullopt;
  if (!parsed[2].is_null() && !parsed[2].is_string()) return std::nullopt;
  if (!parsed[3].is_array()) return std::nullopt;
  SweepResult result{{offset.get<uint32_t>(), value.get<uint8_t>()}, std::nullopt, {}};
  if (parsed[2].is_string()) result.error = parsed[2].get<std::string>();
  // One malformed change rejects the whole line, so a result is returned complete or not at all.
  for (const json& change : parsed[3]) {
    if (!change.is_array() || change.size() != 3) return std::nullopt;
    for (const json& part : change)
      if (!part.is_string()) return std::nullopt;
    result.changes.push_back({change[0].get<std::string>(), change[1].get<std::string>(), change[2].get<std::string>()});
  }
  return result;
}

}  // namespace platform
