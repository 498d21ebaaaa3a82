// smram-cache: the end-of-PEI set-up leaves SMRAM at the default type (write-back, for SMM's own
// speed) and makes only the space above it uncacheable. Cached SMRAM is safe only while the SMM
// range registers keep its lines from code outside SMM; without a valid SMRR over it, code outside
// SMM can poison the cache lines that SMM then runs from. So a cacheable SMRAM range is open
// unless a valid SMRR covers it, and a range whose type overlapping MTRRs leave undefined is open.
#include <fmt/format.h>

#include <algorithm>

#include "platform/report/security/security_summary.h"
#include "platform/report/security/security_values.h"
#include "platform/text/memory_type_text.h"

namespace platform {

namespace {

constexpr uint64_t SmrrSupported = 1u << 11;  // IA32_MTRRCAP
constexpr uint64_t SmrrValid = 1u << 11;      // IA32_SMRR_PHYSMASK
constexpr uint64_t SmrrAddressMask = 0xFFFFF000;
constexpr uint32_t Uncacheable = 0;

bool SmrrCovers(const SecurityObservations& observations, uint64_t base, uint64_t end) {
  if ((observations.mtrrCapability & SmrrSupported) == 0 || (observations.smrrMask & SmrrValid) == 0) return false;
  const uint64_t mask = observations.smrrMask & SmrrAddressMask;
  const uint64_t smrrBase = observations.smrrBase & mask;
  const uint64_t smrrSize = (~mask & 0xFFFFFFFF) + 1;
  return base >= smrrBase && end <= smrrBase + smrrSize;
}

// The memory types of the map over [base, end), with where each is met first.
std::vector<const CacheMapRange*> RangesOver(const std::vector<CacheMapRange>& map, uint64_t base, uint64_t end) {
  std::vector<const CacheMapRange*> over;
  for (const CacheMapRange& range : map)
    if (range.base < end && base < range.end) over.push_back(&range);
  return over;
}

}  // namespace

SecurityItemReport EvaluateSmramCache(const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("smram-cache", "SMRAM not cacheable by code outside SMM");
  item.deciding.push_back({"MSR 0xFE (MTRRCAP)", fmt::format("0x{:X}{}", observations.mtrrCapability,
                                                            (observations.mtrrCapability & SmrrSupported) != 0 ? " (SMRR supported)" : " (no SMRR)")});
  item.deciding.push_back({"MSR 0x1F2/0x1F3 (SMRR)", fmt::format("0x{:X} / 0x{:X}", observations.smrrBase, observations.smrrMask)});
  if (observations.smram.empty()) {
    SetVerdict(item, false, "no SMRAM descriptor HOB: the boot knows no SMRAM");
    return item;
  }
  std::vector<std::string> open;
  for (const auto& descriptor : observations.smram) {
    const uint64_t base = descriptor.physicalStart;
    const uint64_t end = base + descriptor.size;
    std::string types;
    bool cacheable = false;
    bool undefined = false;
    for (const CacheMapRange* range : RangesOver(observations.cacheMap, base, end)) {
      types += fmt::format("{}{} at 0x{:X}", types.empty() ? "" : ", ", CacheTypeName(range->type), std::max(base, range->base));
      if (!range->type) undefined = true;
      else if (*range->type != Uncacheable) cacheable = true;
    }
    if (types.empty()) types = "no MTRR map";
    const bool smrr = SmrrCovers(observations, base, end);
    item.deciding.push_back({fmt::format("SMRAM 0x{:X}-0x{:X}", base, end - 1), types + (smrr ? "; inside the SMRR" : "")});
    if (undefined) open.push_back(fmt::format("SMRAM at 0x{:X} has an undefined memory type", base));
    else if (cacheable && !smrr) open.push_back(fmt::format("SMRAM at 0x{:X} is cacheable and no valid SMRR covers it", base));
  }
  SetVerdict(item, !open.empty(),
          open.empty() ? std::string("every SMRAM range is uncacheable or inside a valid SMRR") : open.front());
  return item;
}

}  // namespace platform
