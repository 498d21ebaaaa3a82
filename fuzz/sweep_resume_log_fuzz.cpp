// A sweep's resume file is read back from disk, where anything may have happened to it: any bytes
// must give the boots it holds or an InputError, keep no byte past the input, and bring back no
// boot, single or pair, that the sweep's share did not plan. Half of the inputs get a valid header
// of share 2 of 3 of a sweep of pairs, so that the result lines behind it are reached; any first
// line that reads as a header must write back to a header that reads the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/board/input_error.h"
#include "platform/sweep/sweep_resume_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::SweepPlan plan{"Setup", 0x10, 0x17, {platform::SweepValues::Kind::List, {0, 1, 0x80}}, true};
  const std::vector<uint8_t> bytes(0x20, 0);
  const platform::SweepShare share{2, 3};
  const platform::SweepShareBoots planned(plan, bytes, share);
  const std::string header =
      platform::SweepFileHeaderLine({plan, share, "peisim fuzz", "fuzz", std::vector<uint8_t>(8, 0)});
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1) != 0) text = header + text.substr(1);

  std::string problem;
  const std::string first = text.substr(0, text.find('\n'));
  if (const auto parsed = platform::ParseSweepFileHeader(first, problem)) {
    const std::string again = platform::SweepFileHeaderLine(*parsed);
    const auto reread = platform::ParseSweepFileHeader(std::string_view(again).substr(0, again.size() - 1), problem);
    if (!reread || !(*reread == *parsed)) std::abort();
  }
  try {
    const platform::SweepResumeLog log = platform::ReadSweepResumeLog(text, header, planned, "--resume", "fuzz.sweep");
    if (log.keptBytes > text.size()) std::abort();
    std::set<platform::SweepVariation> seen;
    for (const platform::SweepResult& result : log.results)
      if (!planned.HasSingle(result.variation) || !seen.insert(result.variation).second) std::abort();
    std::set<platform::SweepPair> seenPairs;
    for (const platform::SweepPairResult& result : log.pairs)
      if (!planned.HasPair(result.pair) || !seenPairs.insert(result.pair).second) std::abort();
    if (log.pairsHeld.size() != planned.Pairs().size() ||
        log.pairsHeldCount != static_cast<size_t>(std::count(log.pairsHeld.begin(), log.pairsHeld.end(), true)))
      std::abort();
  } catch (const platform::InputError&) {
  }
  return 0;
}
