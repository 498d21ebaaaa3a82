// gpio-locks: the module locks every pad but those its unlock HOB lists for later phases, so each
// pad left unlocked is named with the HOB entry that asked for it, or as one that nothing asked for.
#include <fmt/format.h>

#include "platform/report/security/security_summary.h"
#include "platform/report/security/security_values.h"

namespace platform {

namespace {

// Pads listed one by one; a board whose pads were never locked would otherwise list hundreds.
constexpr size_t ListedPads = 16;

std::string WhyUnlocked(const UnlockedPadObservation& pad, const GpioReport& gpio) {
  if (!gpio.unlockHob) return "no unlock HOB: the lock did not take";
  const uint16_t index = pad.pad / 32;
  const uint32_t bit = 1u << (pad.pad % 32);
  for (size_t i = 0; i < gpio.unlockHob->size(); ++i) {
    const GpioUnlockEntryReport& entry = (*gpio.unlockHob)[i];
    if (entry.group != pad.group || entry.registerIndex != index) continue;
    const bool config = (entry.configUnlock & bit) != 0;
    const bool output = (entry.outputUnlock & bit) != 0;
    if (!config && !output) break;
    return fmt::format("unlock HOB entry {} (group {} register {}) lists it{}{}", i, pad.group, index,
                       config ? ", config" : "", output ? ", output" : "");
  }
  return "not in the unlock HOB: the lock did not take";
}

}  // namespace

SecurityItemReport EvaluateGpioLocks(const BootReport& report, const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("gpio-locks", "GPIO pads locked after the boot");
  if (!observations.gpioPresent) {
    SetVerdict(item, false, "no GPIO community on the board (no P2SB): no pad to lock");
    return item;
  }
  const auto& pads = observations.unlockedPads;
  for (size_t i = 0; i < pads.size() && i < ListedPads; ++i) {
    const UnlockedPadObservation& pad = pads[i];
    const char* what = pad.configUnlocked && pad.outputUnlocked ? "config and output unlocked"
                       : pad.configUnlocked                     ? "config unlocked"
                                                                : "output unlocked";
    item.deciding.push_back({fmt::format("pad 0x{:08X} (group {} pad {})", pad.padRef, pad.group, pad.pad),
                             fmt::format("{}; {}", what, WhyUnlocked(pad, report.gpio))});
  }
  if (pads.size() > ListedPads)
    item.deciding.push_back({"further unlocked pads", fmt::format("{}", pads.size() - ListedPads)});
  item.deciding.push_back({"unlock HOB", report.gpio.unlockHob ? fmt::format("{} entries", report.gpio.unlockHob->size())
                                                               : std::string("(none made)")});
  SetVerdict(item, !pads.empty(),
          pads.empty() ? fmt::format("all {} pads are config- and output-locked", report.gpio.counts.locked)
                       : fmt::format("{} pad(s) left unlocked", pads.size()));
  return item;
}

}  // namespace platform
