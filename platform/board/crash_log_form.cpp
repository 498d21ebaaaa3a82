/*
 * Applies text options to the simulated PMC mailbox and to the crash-log SRAM regions in the
 * chipset settings. Every number goes through Parse, and a setting is stored only after all the
 * parts of its value have been accepted. Regions form a list without gaps: an index replaces an
 * existing region or appends one at the end, and removal cuts the tail. The table count is held
 * apart from that list, so it can disagree with the regions present.
 */
#include "platform/board/crash_log_form.h"

#include <fmt/format.h>

#include "platform/text/number_text.h"

namespace platform {

namespace {

constexpr std::string_view RegionForm = "crashlog-region:N=OFFSET+WORDS:FILL or crashlog-region:N=none";

// A number no larger than max, or the reason it is not one.
std::string Parse(std::string_view text, std::string_view what, uint64_t max, uint64_t& value) {
  const ParsedNumber parsed = ParseNumber(text);
  if (!parsed.problem.empty()) return fmt::format("{} '{}' {}", what, text, parsed.problem);
  if (parsed.value > max) return fmt::format("{} {} is larger than 0x{:X}", what, text, max);
  value = parsed.value;
  return {};
}

}  // namespace

std::string ApplyPmcSetting(ChipsetSettings& chipset, std::string_view field, std::string_view value) {
  uint64_t number = 0;
  if (field == "discovery") {
    if (auto problem = Parse(value, "discovery value", UINT64_MAX, number); !problem.empty()) return problem;
    chipset.pmc.crashLogDiscovery = number;
  } else if (field == "latency-us") {
    // Ten seconds is far past the module's one-second bound; more says nothing new.
    if (auto problem = Parse(value, "latency", 10000000, number); !problem.empty()) return problem;
    // Microseconds to nanoseconds; the largest accepted latency gives 10,000,000,000, which needs
    // more than 32 bits.
    chipset.pmc.commandLatencyNs = number * 1000;
  } else if (field == "fault") {
    if (value == "none") chipset.pmc.fault = PmcFault::None;
    else if (value == "busy") chipset.pmc.fault = PmcFault::StuckBusy;
    else if (value == "error") chipset.pmc.fault = PmcFault::Error;
    else return fmt::format("fault '{}' is not none, busy or error", value);
  } else {
    return fmt::format("pmc has no setting '{}' (known: discovery, latency-us, fault)", field);
  }
  return {};
}

std::string ApplyCrashLogRegion(ChipsetSettings& chipset, std::string_view index, std::string_view value) {
  std::vector<CrashLogRegionSetting>& regions = chipset.crashLogSram.regions;
  uint64_t n = 0;
  // The bound is the region count itself, not one less, because an index equal to the count means
  // append.
  if (auto problem = Parse(index, "region number", regions.size(), n); !problem.empty())
    return fmt::format("{} (the board has {} regions; expected {})", problem, regions.size(), RegionForm);
  if (value == "none") {
    // With three regions, N=1 keeps only region 0; N=3 removes nothing.
    regions.resize(std::min<size_t>(regions.size(), n));
    return {};
  }
  const auto plus = value.find('+');
  // The colon is searched for from the plus onwards, so one that comes before it does not count
  // and the length computed below cannot go negative. In "0x100+768:1" the plus is at 5 and the
  // colon at 9, which leaves three characters, "768", for the word count.
  const auto colon = value.find(':', plus == std::string_view::npos ? 0 : plus);
  if (plus == std::string_view::npos || colon == std::string_view::npos)
    return fmt::format("region '{}' is not OFFSET+WORDS:FILL (expected {})", value, RegionForm);
  uint64_t offset = 0, words = 0, fill = 0;
  // All three parts are parsed before the first is checked; the problem reported is the earliest
  // in offset, word count, fill order.
  for (const std::string& problem : {Parse(value.substr(0, plus), "offset", 0xFFFF, offset),
                                     Parse(value.substr(plus + 1, colon - plus - 1), "word count", 0xFFFF, words),
                                     Parse(value.substr(colon + 1), "fill word", UINT32_MAX, fill)})
    if (!problem.empty()) return problem;
  const CrashLogRegionSetting region{static_cast<uint16_t>(offset), static_cast<uint16_t>(words),
                                     static_cast<uint32_t>(fill)};
  if (n == regions.size()) regions.push_back(region);
  else regions[n] = region;
  return {};
}

std::string ApplyCrashLogTableCount(ChipsetSettings& chipset, std::string_view value) {
  if (value == "auto") {
    // An empty count makes the table follow the actual number of regions.
    chipset.crashLogSram.tableCount.reset();
    return {};
  }
  uint64_t count = 0;
  if (auto problem = Parse(value, "table count", UINT32_MAX, count); !problem.empty()) return problem + " (or auto)";
  chipset.crashLogSram.tableCount = static_cast<uint32_t>(count);
  return {};
}

}  // namespace platform
