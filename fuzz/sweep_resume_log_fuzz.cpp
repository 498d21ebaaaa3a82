// A sweep's resume file is read back from disk, where anything may have happened to it: any bytes
// must give the boots it holds or an InputError, keep no byte past the input, and bring back no
// boot the sweep did not plan. The first half of the inputs get a valid header, so that the
// result lines behind it are reached.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/board/input_error.h"
#include "platform/sweep/sweep_resume_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::SweepPlan plan{"Setup", 0x10, 0x17, {platform::SweepValues::Kind::List, {0, 1, 0x80}}};
  const std::vector<uint8_t> bytes(0x20, 0);
  const std::vector<platform::SweepVariation> planned = platform::PlanVariations(plan, bytes);
  const std::string header = platform::SweepResumeHeader(plan, "fuzz");
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1) != 0) text = header + text.substr(1);
  try {
    const platform::SweepResumeLog log = platform::ReadSweepResumeLog(text, header, planned, "--resume", "fuzz.sweep");
    if (log.keptBytes > text.size()) std::abort();
    const std::set<platform::SweepVariation> plannedSet(planned.begin(), planned.end());
    std::set<platform::SweepVariation> seen;
    for (const platform::SweepResult& result : log.results)
      if (plannedSet.count(result.variation) == 0 || !seen.insert(result.variation).second) std::abort();
  } catch (const platform::InputError&) {
  }
  return 0;
}
