#include "platform/board/crash_log_form.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/board/form_number.h"
#include "platform/board/input_error.h"

namespace platform {

namespace {

constexpr std::string_view RegionForm = "crashlog-region:N=OFFSET+WORDS:FILL or crashlog-region:N=none";

}  // namespace

void ApplyPmcSetting(ChipsetSettings& chipset, std::string_view field, std::string_view value) {
  if (field == "discovery") {
    chipset.pmc.crashLogDiscovery = FormNumber(value, "discovery value", UINT64_MAX);
  } else if (field == "latency-us") {
    // Ten seconds is far past the module's one-second bound; more says nothing new.
    chipset.pmc.commandLatencyNs = FormNumber(value, "latency", 10000000) * 1000;
  } else if (field == "fault") {
    if (value == "none") chipset.pmc.fault = PmcFault::None;
    else if (value == "busy") chipset.pmc.fault = PmcFault::StuckBusy;
    else if (value == "error") chipset.pmc.fault = PmcFault::Error;
    else throw InputError(fmt::format("fault '{}' is not none, busy or error", value));
  } else {
    throw InputError(fmt::format("pmc has no setting '{}' (known: discovery, latency-us, fault)", field));
  }
}

void ApplyCrashLogRegion(ChipsetSettings& chipset, std::string_view index, std::string_view value) {
  std::vector<CrashLogRegionSetting>& regions = chipset.crashLogSram.regions;
  const uint64_t n = FormNumber(index, "region number", regions.size(),
                                fmt::format("(the board has {} regions; expected {})", regions.size(), RegionForm));
  if (value == "none") {
    regions.resize(std::min<size_t>(regions.size(), n));
    return;
  }
  const auto plus = value.find('+');
  const auto colon = value.find(':', plus == std::string_view::npos ? 0 : plus);
  if (plus == std::string_view::npos || colon == std::string_view::npos)
    throw InputError(fmt::format("region '{}' is not OFFSET+WORDS:FILL (expected {})", value, RegionForm));
  const auto offset = static_cast<uint16_t>(FormNumber(value.substr(0, plus), "offset", 0xFFFF));
  const auto words = static_cast<uint16_t>(FormNumber(value.substr(plus + 1, colon - plus - 1), "word count", 0xFFFF));
  const auto fill = static_cast<uint32_t>(FormNumber(value.substr(colon + 1), "fill word", UINT32_MAX));
  const CrashLogRegionSetting region{offset, words, fill};
  if (n == regions.size()) regions.push_back(region);
  else regions[n] = region;
}

void ApplyCrashLogTableCount(ChipsetSettings& chipset, std::string_view value) {
  if (value == "auto") {
    chipset.crashLogSram.tableCount.reset();
    return;
  }
  chipset.crashLogSram.tableCount = static_cast<uint32_t>(FormNumber(value, "table count", UINT32_MAX, "(or auto)"));
}

}  // namespace platform
