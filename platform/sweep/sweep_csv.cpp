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

// In a sweep of pairs every row has the pair's columns, empty on the rows of single boots.
class Rows {
 public:
  explicit Rows(bool pairs) : pairs_(pairs) {
    out_ = pairs ? "offset,value,offset2,value2,thing,before,after,together\n" : "offset,value,thing,before,after\n";
  }
  void Single(const SweepVariation& v, const std::string& thing, const std::string& before, const std::string& after) {
    out_ += Hex(v.offset) + "," + Hex(v.value) + (pairs_ ? ",," : "") + "," + Field(thing) + "," + Field(before) + "," +
            Field(after) + (pairs_ ? ",\n" : "\n");
  }
  void Pair(const SweepPair& pair, const SweepPairDifference& d) {
    out_ += Hex(pair.first.offset) + "," + Hex(pair.first.value) + "," + Hex(pair.second.offset) + "," +
            Hex(pair.second.value) + "," + Field(d.thing) + "," + Field(d.before) + "," + Field(d.alone) + "," +
            Field(d.together) + "\n";
  }
  std::string Text() && { return std::move(out_); }

 private:
  bool pairs_;
  std::string out_;
};

}  // namespace

std::string SweepToCsv(const SweepOutcome& outcome) {
  Rows rows(outcome.plan.pairs);
  const auto Row = [&rows](const SweepVariation& v, const std::string& thing, const std::string& before,
                           const std::string& after) { rows.Single(v, thing, before, after); };
  for (const SweepResult& result : outcome.results) {
    if (result.error) Row(result.variation, "boot failed", "", *result.error);
    if (!result.error && result.changes.empty()) Row(result.variation, "", "", "");
    for (const ChangedThing& change : result.changes) Row(result.variation, change.thing, change.before, change.after);
  }
  // Only the pairs that interact, one row per thing their boot differs on; "after" is what the two
  // single boots give, "together" what the pair's boot gives.
  for (const SweepPairResult& pair : outcome.interactions)
    for (const SweepPairDifference& difference : pair.differences) rows.Pair(pair.pair, difference);
  return std::move(rows).Text();
}

}  // namespace platform
