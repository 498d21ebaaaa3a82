/*
 * Writes a sweep's results as CSV, in the order the outcome holds them. Each row repeats the
 * offset and value of its variation, so rows can be sorted or filtered on their own.
 */
#include "platform/sweep/sweep_csv.h"

#include "platform/text/number_text.h"

namespace platform {
namespace {

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Each quote becomes two, so a"b is written as "a""b".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Only the three text columns are quoted when needed; offset and value are written as plain hex
// numbers.
void Row(std::string& out, const SweepVariation& v, const std::string& thing, const std::string& before,
         const std::string& after) {
  out += Hex(v.offset) + "," + Hex(v.value) + "," + Field(thing) + "," + Field(before) + "," + Field(after) + "\n";
}

}  // namespace

std::string SweepToCsv(const SweepOutcome& outcome) {
  std::string out = "offset,value,thing,before,after\n";
  for (const SweepResult& result : outcome.results) {
    if (result.error) Row(out, result.variation, "boot failed", "", *result.error);
    // The error test keeps a failed boot, which has no changes either, from getting a second,
    // empty row.
    if (!result.error && result.changes.empty()) Row(out, result.variation, "", "", "");
    for (const ChangedThing& change : result.changes) Row(out, result.variation, change.thing, change.before, change.after);
  }
  return out;
}

}  // namespace platform
