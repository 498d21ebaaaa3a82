#include "platform/sweep/sweep_merge.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

#include "platform/board/input_error.h"
#include "platform/sweep/sweep_resume_log.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

constexpr const char* What = "sweep merge";

std::string Quoted(const std::string& path) { return "'" + VisibleText(path) + "'"; }

struct Shard {
  const SweepShardFile* file;
  std::string headerLine;  // with its newline
  SweepFileHeader header;
};

Shard ReadHeader(const SweepShardFile& file) {
  const size_t end = file.text.find('\n');
  std::string problem = "empty, or its header (line 1) is cut short: the shard did not begin";
  std::optional<SweepFileHeader> header;
  if (end != std::string::npos) header = ParseSweepFileHeader(std::string_view(file.text).substr(0, end), problem);
  if (!header) throw InputError(fmt::format("{} {}: {}", What, Quoted(file.path), problem));
  return {&file, file.text.substr(0, end + 1), std::move(*header)};
}

// Why two shards cannot be parts of one sweep; empty when they can.
std::string Disagreement(const Shard& a, const Shard& b) {
  const std::string names = Quoted(a.file->path) + " and " + Quoted(b.file->path);
  const SweepPlan& pa = a.header.plan;
  const SweepPlan& pb = b.header.plan;
  if (SweepPlanText(pa) != SweepPlanText(pb))
    return fmt::format("{} are shards of different plans: {} holds a sweep of {}, {} of {}", names, Quoted(a.file->path),
                       SweepPlanText(pa), Quoted(b.file->path), SweepPlanText(pb));
  if (a.header.build != b.header.build)
    return fmt::format("{} were booted by different builds: {} by {}, {} by {}", names, Quoted(a.file->path),
                       a.header.build, Quoted(b.file->path), b.header.build);
  if (a.header.board != b.header.board || a.header.own != b.header.own)
    return names + " are shards of different boards (their scenario, variables, --set changes or the module differ)";
  if (a.header.share.count != b.header.share.count)
    return fmt::format("{} split the sweep differently: {} is share {}, {} share {}", names, Quoted(a.file->path),
                       SweepShareText(a.header.share), Quoted(b.file->path), SweepShareText(b.header.share));
  return {};
}

void CheckShares(const std::vector<Shard>& shards) {
  const uint32_t count = shards.front().header.share.count;
  std::map<uint32_t, const Shard*> byIndex;
  for (const Shard& shard : shards) {
    const auto [at, added] = byIndex.emplace(shard.header.share.index, &shard);
    if (!added)
      throw InputError(fmt::format("{}: share {} is given twice: {} and {}", What, SweepShareText(shard.header.share),
                                   Quoted(at->second->file->path), Quoted(shard.file->path)));
  }
  // The first few by name; a header may claim billions of shares, so the rest are counted.
  constexpr size_t Named = 20;
  const uint64_t missingCount = uint64_t{count} - byIndex.size();
  std::string missing;
  size_t named = 0;
  for (uint64_t index = 1; index <= count && named < Named; ++index) {
    if (byIndex.count(static_cast<uint32_t>(index)) != 0) continue;
    missing += (missing.empty() ? "" : ", ") + SweepShareText({static_cast<uint32_t>(index), count});
    ++named;
  }
  if (missingCount > named) missing += fmt::format(" and {} more", missingCount - named);
  if (missingCount != 0)
    throw InputError(fmt::format("{}: {} of the {} shares {} missing: {} (the report needs every share from 1/{} to {}/{})",
                                 What, missingCount, count, missingCount == 1 ? "is" : "are", missing, count, count, count));
}

std::optional<SweepVariation> FirstMissingSingle(const std::vector<SweepVariation>& planned,
                                                const std::vector<SweepResult>& held) {
  std::vector<SweepVariation> have;
  for (const SweepResult& result : held) have.push_back(result.variation);
  std::sort(have.begin(), have.end());
  for (const SweepVariation& variation : planned)
    if (!std::binary_search(have.begin(), have.end(), variation)) return variation;
  return std::nullopt;
}

SweepResumeLog ReadShard(const Shard& shard) {
  const SweepShareBoots boots(shard.header.plan, HeaderBytes(shard.header), shard.header.share);
  if (boots.SharePairs() > MaxSharePairs)
    throw InputError(fmt::format("{} {}: its share {} has {} pair boots, more than any shard holds ({})", What,
                                 Quoted(shard.file->path), SweepShareText(shard.header.share), boots.SharePairs(),
                                 MaxSharePairs));
  SweepResumeLog log = ReadSweepResumeLog(shard.file->text, shard.headerLine, boots, What, shard.file->path);
  const size_t planned = boots.Singles().size() + boots.Pairs().size();
  const size_t held = log.results.size() + log.pairsHeldCount;
  if (held != planned) {
    std::string first;
    if (const auto single = FirstMissingSingle(boots.Singles(), log.results))
      first = fmt::format("offset {} value {}", Hex(single->offset), Hex(single->value));
    else if (const auto place = std::find(log.pairsHeld.begin(), log.pairsHeld.end(), false); place != log.pairsHeld.end()) {
      const SweepPair& pair = boots.Pairs()[static_cast<size_t>(place - log.pairsHeld.begin())];
      first = fmt::format("offsets {} and {} values {} and {}", Hex(pair.first.offset), Hex(pair.second.offset),
                          Hex(pair.first.value), Hex(pair.second.value));
    }
    throw InputError(fmt::format("{} {}: holds {} of the {} boots of share {} (the first missing: {}): the shard did not "
                                 "finish; run it again with --resume {}",
                                 What, Quoted(shard.file->path), held, planned, SweepShareText(shard.header.share), first,
                                 Quoted(shard.file->path)));
  }
  if (log.keptBytes != shard.file->text.size())
    throw InputError(fmt::format("{} {}: its last line is cut short (the file was cut, or written to after its shard "
                                 "ended)",
                                 What, Quoted(shard.file->path)));
  return log;
}

}  // namespace

SweepOutcome OutcomeOf(const SweepPlan& plan, std::vector<uint8_t> current, const SweepShareBoots& boots,
                       const std::vector<SweepResult>& results, const std::vector<SweepPairResult>& pairs) {
  std::map<SweepVariation, const SweepResult*> byVariation;
  for (const SweepResult& result : results) byVariation.emplace(result.variation, &result);
  SweepOutcome outcome{plan, std::move(current), {}, boots.AllPairs(), {}};
  outcome.results.reserve(boots.Singles().size());
  for (const SweepVariation& variation : boots.Singles()) outcome.results.push_back(*byVariation.at(variation));
  std::vector<std::pair<uint64_t, const SweepPairResult*>> interacting;
  for (const SweepPairResult& pair : pairs)
    if (!pair.differences.empty()) interacting.emplace_back(boots.PairPosition(pair.pair).value_or(0), &pair);
  std::sort(interacting.begin(), interacting.end());
  for (const auto& [position, pair] : interacting) outcome.interactions.push_back(*pair);
  return outcome;
}

SweepOutcome MergeSweepShards(const std::vector<SweepShardFile>& files) {
  if (files.empty()) throw InputError(fmt::format("{}: no files given (name the files of every shard)", What));
  std::vector<Shard> shards;
  for (const SweepShardFile& file : files) shards.push_back(ReadHeader(file));
  for (const Shard& shard : shards)
    if (const std::string why = Disagreement(shards.front(), shard); !why.empty())
      throw InputError(fmt::format("{}: {}", What, why));
  CheckShares(shards);

  const SweepFileHeader& header = shards.front().header;
  std::vector<SweepResult> results;
  std::vector<SweepPairResult> pairs;
  std::optional<std::vector<SweepResult>> yardstick;  // a sweep of pairs: the singles every shard holds
  const Shard* yardstickShard = nullptr;
  for (const Shard& shard : shards) {
    SweepResumeLog log = ReadShard(shard);
    if (header.plan.pairs) {
      std::sort(log.results.begin(), log.results.end(),
                [](const SweepResult& a, const SweepResult& b) { return a.variation < b.variation; });
      if (!yardstick) {
        yardstick = log.results;
        yardstickShard = &shard;
      } else if (*yardstick != log.results) {
        size_t i = 0;
        while ((*yardstick)[i] == log.results[i]) ++i;
        throw InputError(fmt::format("{}: {} and {} disagree on the boot of offset {} value {}, which every share of a "
                                     "sweep of pairs boots (a worker that ended while booting it, say); run one of "
                                     "them again",
                                     What, Quoted(yardstickShard->file->path), Quoted(shard.file->path),
                                     Hex(log.results[i].variation.offset), Hex(log.results[i].variation.value)));
      }
    } else {
      results.insert(results.end(), log.results.begin(), log.results.end());
    }
    for (SweepPairResult& pair : log.pairs)
      if (!pair.differences.empty()) pairs.push_back(std::move(pair));
  }
  if (yardstick) results = std::move(*yardstick);
  const SweepPlan& plan = header.plan;
  const SweepShareBoots whole(plan, HeaderBytes(header), {1, 1}, false);
  return OutcomeOf(plan, HeaderBytes(header), whole, results, pairs);
}

}  // namespace platform
