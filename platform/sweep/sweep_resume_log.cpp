#include "platform/sweep/sweep_resume_log.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <set>

#include "platform/board/input_error.h"
#include "platform/board/variable_directory.h"
#include "platform/sweep/sweep_record.h"
#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* FormatKey = "peisim sweep";
constexpr int FormatVersion = 2;

std::optional<uint64_t> Number(std::string_view text, uint64_t limit) {
  const ParsedNumber number = ParseNumber(text);
  if (!number.problem.empty() || number.value > limit) return std::nullopt;
  return number.value;
}

// "A-B" as SweepFileHeaderLine writes it. No variable of a board is larger than a variable file
// may be, so offsets past that are a damaged header, not bytes to make room for.
bool ParseOffsets(std::string_view text, SweepPlan& plan) {
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  const auto first = Number(text.substr(0, dash), MaxVariableFileBytes - 1);
  const auto last = Number(text.substr(dash + 1), MaxVariableFileBytes - 1);
  if (!first || !last || *last < *first) return false;
  plan.first = static_cast<uint32_t>(*first);
  plan.last = static_cast<uint32_t>(*last);
  return true;
}

bool ParseValues(std::string_view text, SweepValues& values) {
  if (text == "default") return true;
  if (text == "all") {
    values.kind = SweepValues::Kind::All;
    return true;
  }
  values.kind = SweepValues::Kind::List;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    const auto value = Number(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), 0xFF);
    if (!value) return false;
    values.list.push_back(static_cast<uint8_t>(*value));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool ParseShare(std::string_view text, SweepShare& share) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const auto index = Number(text.substr(0, slash), UINT32_MAX);
  const auto count = Number(text.substr(slash + 1), UINT32_MAX);
  if (!index || !count || *index < 1 || *index > *count) return false;
  share = {static_cast<uint32_t>(*index), static_cast<uint32_t>(*count)};
  return true;
}

bool ParseOwn(std::string_view text, const SweepPlan& plan, std::vector<uint8_t>& own) {
  if (text.size() != 2 * (uint64_t{plan.last} - plan.first + 1)) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const auto value = Number(fmt::format("0x{}", text.substr(i, 2)), 0xFF);
    if (!value) return false;
    own.push_back(static_cast<uint8_t>(*value));
  }
  return true;
}

std::string Text(const json& header, const char* key) {
  const auto found = header.find(key);
  return found != header.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Which of the sweep's terms the file's header does not share, for the refusal.
std::string Mismatch(const SweepFileHeader& file, const SweepFileHeader& wanted) {
  if (file.plan.variable != wanted.plan.variable || file.plan.first != wanted.plan.first ||
      file.plan.last != wanted.plan.last || SweepValuesText(file.plan.values) != SweepValuesText(wanted.plan.values) ||
      file.plan.pairs != wanted.plan.pairs)
    return fmt::format("it holds a sweep of {}, not of {}", SweepPlanText(file.plan), SweepPlanText(wanted.plan));
  if (file.share != wanted.share)
    return fmt::format("it holds share {} of the sweep, not share {}", SweepShareText(file.share), SweepShareText(wanted.share));
  if (file.build != wanted.build)
    return fmt::format("it holds a sweep booted by another build ({}; this is {})", file.build, wanted.build);
  return "it holds a sweep of another board (its scenario, variables, --set changes or the module differ)";
}

}  // namespace

std::string SweepPlanText(const SweepPlan& plan) {
  return fmt::format("{} offsets {}-{} values {}{}", plan.variable, Hex(plan.first), Hex(plan.last),
                     SweepValuesText(plan.values), plan.pairs ? " with pairs" : "");
}

std::string SweepFileHeaderLine(const SweepFileHeader& header) {
  const json line{{FormatKey, FormatVersion},
                  {"variable", header.plan.variable},
                  {"offsets", Hex(header.plan.first) + "-" + Hex(header.plan.last)},
                  {"values", SweepValuesText(header.plan.values)},
                  {"pairs", header.plan.pairs},
                  {"share", SweepShareText(header.share)},
                  {"build", header.build},
                  {"board", header.board},
                  {"own", HexBytes(header.own)}};
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<SweepFileHeader> ParseSweepFileHeader(std::string_view line, std::string& problem) {
  const json parsed = json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains(FormatKey)) {
    problem = "not a resume file of peisim sweep (line 1 is no sweep header)";
    return std::nullopt;
  }
  const json& version = parsed[FormatKey];
  if (!version.is_number_unsigned() || version.get<uint64_t>() != FormatVersion) {
    problem = version.is_number_unsigned() && version.get<uint64_t>() < FormatVersion
                  ? fmt::format("written by an older peisim (resume file format {}; this one reads format {}), whose "
                                "boots cannot be shown to be this build's; remove it or name another file",
                                version.get<uint64_t>(), FormatVersion)
                  : fmt::format("its format is not this program's (this one reads resume file format {})", FormatVersion);
    return std::nullopt;
  }
  SweepFileHeader header;
  header.plan.variable = Text(parsed, "variable");
  header.build = Text(parsed, "build");
  header.board = Text(parsed, "board");
  const auto pairs = parsed.find("pairs");
  if (header.plan.variable.empty() || header.build.empty() || header.board.empty() || pairs == parsed.end() ||
      !pairs->is_boolean() || !ParseOffsets(Text(parsed, "offsets"), header.plan) ||
      !ParseValues(Text(parsed, "values"), header.plan.values) || !ParseShare(Text(parsed, "share"), header.share) ||
      !ParseOwn(Text(parsed, "own"), header.plan, header.own)) {
    problem = "its header (line 1) is damaged";
    return std::nullopt;
  }
  header.plan.pairs = pairs->get<bool>();
  return header;
}

std::vector<uint8_t> HeaderBytes(const SweepFileHeader& header) {
  std::vector<uint8_t> bytes(header.plan.first, 0);
  bytes.insert(bytes.end(), header.own.begin(), header.own.end());
  return bytes;
}

SweepResumeLog ReadSweepResumeLog(std::string_view text, const std::string& header, const SweepShareBoots& planned,
                                  const std::string& option, const std::string& path) {
  const auto refuse = [&](const std::string& why) {
    return InputError(fmt::format("{} '{}': {}", option, VisibleText(path), why));
  };
  SweepResumeLog log;
  log.pairsHeld.assign(planned.Pairs().size(), false);
  const size_t headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos) {
    // Nothing, or a header the sweep that made the file did not finish writing.
    if (std::string_view(header).starts_with(text)) return log;
    throw refuse("not a resume file of peisim sweep (line 1 is no sweep header)");
  }
  const std::string_view first = text.substr(0, headerEnd + 1);
  if (first != header) {
    std::string problem;
    const std::optional<SweepFileHeader> file = ParseSweepFileHeader(first.substr(0, headerEnd), problem);
    if (!file) throw refuse(problem);
    const std::optional<SweepFileHeader> wanted = ParseSweepFileHeader(std::string_view(header).substr(0, header.size() - 1), problem);
    throw refuse((wanted ? Mismatch(*file, *wanted) : std::string("its header differs")) + "; remove it or name another file");
  }
  log.hasHeader = true;
  log.keptBytes = first.size();

  std::set<SweepVariation> seen;
  size_t lineNumber = 1;
  for (size_t at = log.keptBytes; at < text.size();) {
    ++lineNumber;
    const size_t end = text.find('\n', at);
    // A line is written whole with its newline in one write: one without is the cut-short last.
    if (end == std::string_view::npos) break;
    const std::string_view line = text.substr(at, end - at);
    if (const std::optional<SweepResult> result = ParseSweepResultLine(line)) {
      if (!planned.HasSingle(result->variation))
        throw refuse(fmt::format("line {}: offset {} value {} is not a boot of this sweep", lineNumber,
                                 Hex(result->variation.offset), Hex(result->variation.value)));
      if (seen.insert(result->variation).second) log.results.push_back(*result);
    } else if (const std::optional<SweepPairResult> pair = ParseSweepPairResultLine(line)) {
      const std::optional<size_t> place = planned.PairPlace(pair->pair);
      if (!place || *place >= log.pairsHeld.size())
        throw refuse(fmt::format("line {}: offsets {} and {} values {} and {} are not a pair of this sweep", lineNumber,
                                 Hex(pair->pair.first.offset), Hex(pair->pair.second.offset),
                                 Hex(pair->pair.first.value), Hex(pair->pair.second.value)));
      if (!log.pairsHeld[*place]) {
        log.pairsHeld[*place] = true;
        ++log.pairsHeldCount;
        if (pair->error || !pair->differences.empty()) log.pairs.push_back(*pair);
      }
    } else {
      throw refuse(fmt::format("line {} is no sweep result", lineNumber));
    }
    at = end + 1;
    log.keptBytes = at;
  }
  return log;
}

}  // namespace platform
