/*
 * Writes the header that ties a resume file to one sweep, and reads such a file back against that
 * header and the planned boots. The reader first settles the header line, then walks the result
 * lines, moving keptBytes forward as each is accepted. Text after the last newline is ignored,
 * while a complete line that does not fit is refused with an InputError.
 */
#include "platform/sweep/sweep_resume_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/board/input_error.h"
#include "platform/sweep/sweep_record.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* FormatKey = "peisim sweep";
constexpr int FormatVersion = 1;

json HeaderJson(const SweepPlan& plan, const std::string& boardDigest) {
  return json{{FormatKey, FormatVersion},
              {"variable", plan.variable},
              {"offsets", Hex(plan.first) + "-" + Hex(plan.last)},
              {"values", SweepValuesText(plan.values)},
              {"board", boardDigest}};
}

// Gives a question mark for a key that is missing or not a string, so that a refusal can be worded
// even for a damaged header.
std::string Quoted(const json& header, const char* key) {
  const auto found = header.find(key);
  return found != header.end() && found->is_string() ? found->get<std::string>() : std::string("?");
}

// Which of the sweep's terms the file's header does not share, for the refusal.
std::string Mismatch(const json& file, const json& wanted) {
  if (file.value(FormatKey, 0) != FormatVersion) return "its format is not this program's";
  for (const char* key : {"variable", "offsets", "values"})
    if (Quoted(file, key) != Quoted(wanted, key))
      return fmt::format("it holds a sweep of {} offsets {} values {}, not of {} offsets {} values {}", Quoted(file, "variable"),
                         Quoted(file, "offsets"), Quoted(file, "values"), Quoted(wanted, "variable"),
                         Quoted(wanted, "offsets"), Quoted(wanted, "values"));
  // Reached when variable, offsets and values all agree, which leaves the board digest as the term
  // to blame.
  return "it holds a sweep of another board (its scenario, variables, --set changes or the module differ)";
}

}  // namespace

std::string SweepResumeHeader(const SweepPlan& plan, const std::string& boardDigest) {
  return HeaderJson(plan, boardDigest).dump() + "\n";
}

SweepResumeLog ReadSweepResumeLog(std::string_view text, const std::string& header,
                                  const std::vector<SweepVariation>& planned, const std::string& option,
                                  const std::string& path) {
  // Builds the error without throwing it; the throw stays visible at each check.
  const auto refuse = [&](const std::string& why) {
    return InputError(fmt::format("{} '{}': {}", option, VisibleText(path), why));
  };
  SweepResumeLog log;
  // Without a newline, the text passes only as a beginning of the expected header, the empty text
  // included. The log then keeps its defaults: no header, no results and zero bytes kept.
  const size_t headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos) {
    // Nothing, or a header the sweep that made the file did not finish writing.
    if (std::string_view(header).starts_with(text)) return log;
    throw refuse("not a resume file of peisim sweep (line 1 is no sweep header)");
  }
  const std::string_view first = text.substr(0, headerEnd + 1);
  // The comparison is byte for byte and includes the newline, so any change to how the header is
  // written makes existing files mismatch. The JSON is parsed only to choose the message.
  if (first != header) {
    const json file = json::parse(first, nullptr, false);
    if (file.is_discarded() || !file.is_object() || !file.contains(FormatKey))
      throw refuse("not a resume file of peisim sweep (line 1 is no sweep header)");
    throw refuse(Mismatch(file, json::parse(header)) + "; remove it or name another file");
  }
  log.hasHeader = true;
  log.keptBytes = first.size();

  const std::set<SweepVariation> plannedSet(planned.begin(), planned.end());
  std::set<SweepVariation> seen;
  size_t lineNumber = 1;
  for (size_t at = log.keptBytes; at < text.size();) {
    ++lineNumber;
    const size_t end = text.find('\n', at);
    // A line is written whole with its newline in one write: one without is the cut-short last.
    if (end == std::string_view::npos) break;
    const std::optional<SweepResult> result = ParseSweepResultLine(text.substr(at, end - at));
    if (!result) throw refuse(fmt::format("line {} is no sweep result", lineNumber));
    if (plannedSet.count(result->variation) == 0)
      throw refuse(fmt::format("line {}: offset {} value {} is not a boot of this sweep", lineNumber,
                               Hex(result->variation.offset), Hex(result->variation.value)));
    // A boot recorded twice keeps its first result; the repeated line is still counted in
    // keptBytes.
    if (seen.insert(result->variation).second) log.results.push_back(*result);
    at = end + 1;
    // Moves only past complete lines: with a header of 100 bytes, a result line of 20 and a tail
    // of 7 without a newline, keptBytes ends at 120.
    log.keptBytes = at;
  }
  return log;
}

}  // namespace platform
