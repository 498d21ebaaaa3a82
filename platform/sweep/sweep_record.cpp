#include "platform/sweep/sweep_record.h"

#include <nlohmann/json.hpp>

namespace platform {
namespace {

using json = nlohmann::json;

// A message can hold any byte the board's files did; replacing what is not UTF-8 keeps the line
// writable instead of failing the sweep.
std::string Line(const json& line) { return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

json Error(const std::optional<std::string>& error) { return error ? json(*error) : json(nullptr); }

std::optional<SweepVariation> ParseVariation(const json& offset, const json& value) {
  if (!offset.is_number_unsigned() || offset.get<uint64_t>() > UINT32_MAX) return std::nullopt;
  if (!value.is_number_unsigned() || value.get<uint64_t>() > 0xFF) return std::nullopt;
  return SweepVariation{offset.get<uint32_t>(), value.get<uint8_t>()};
}

bool ParseError(const json& error, std::optional<std::string>& into) {
  if (!error.is_null() && !error.is_string()) return false;
  if (error.is_string()) into = error.get<std::string>();
  return true;
}

// [[text, ...], ...] with `width` strings in each entry.
std::optional<std::vector<std::vector<std::string>>> ParseEntries(const json& list, size_t width) {
  if (!list.is_array()) return std::nullopt;
  std::vector<std::vector<std::string>> entries;
  for (const json& entry : list) {
    if (!entry.is_array() || entry.size() != width) return std::nullopt;
    std::vector<std::string> parts;
    for (const json& part : entry) {
      if (!part.is_string()) return std::nullopt;
      parts.push_back(part.get<std::string>());
    }
    entries.push_back(std::move(parts));
  }
  return entries;
}

}  // namespace

std::string SweepResultLine(const SweepResult& result) {
  json changes = json::array();
  for (const ChangedThing& change : result.changes) changes.push_back({change.thing, change.before, change.after});
  return Line({result.variation.offset, result.variation.value, Error(result.error), std::move(changes)});
}

std::string SweepPairResultLine(const SweepPairResult& result) {
  json differences = json::array();
  for (const SweepPairDifference& difference : result.differences)
    differences.push_back({difference.thing, difference.before, difference.alone, difference.together});
  const SweepPair& pair = result.pair;
  return Line({pair.first.offset, pair.first.value, pair.second.offset, pair.second.value, Error(result.error),
               std::move(differences)});
}

std::optional<SweepResult> ParseSweepResultLine(std::string_view line) {
  const json parsed = json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != 4) return std::nullopt;
  const std::optional<SweepVariation> variation = ParseVariation(parsed[0], parsed[1]);
  if (!variation) return std::nullopt;
  SweepResult result{*variation, std::nullopt, {}};
  if (!ParseError(parsed[2], result.error)) return std::nullopt;
  const auto changes = ParseEntries(parsed[3], 3);
  if (!changes) return std::nullopt;
  for (const auto& change : *changes) result.changes.push_back({change[0], change[1], change[2]});
  return result;
}

std::optional<SweepPairResult> ParseSweepPairResultLine(std::string_view line) {
  const json parsed = json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != 6) return std::nullopt;
  const std::optional<SweepVariation> first = ParseVariation(parsed[0], parsed[1]);
  const std::optional<SweepVariation> second = ParseVariation(parsed[2], parsed[3]);
  if (!first || !second) return std::nullopt;
  SweepPairResult result{{*first, *second}, std::nullopt, {}};
  if (!ParseError(parsed[4], result.error)) return std::nullopt;
  const auto differences = ParseEntries(parsed[5], 4);
  if (!differences) return std::nullopt;
  for (const auto& d : *differences) result.differences.push_back({d[0], d[1], d[2], d[3]});
  return result;
}

}  // namespace platform
