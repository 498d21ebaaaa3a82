/*
 * Condenses a BootReport into a line per area. GlanceToText pads each label to twelve columns and
 * takes most of the texts from helpers that count, rank or pick from one part of the report. These
 * helpers have wording for the case with nothing to show, so an area keeps its line even then. The
 * GPIO line sorts pads by the same GpioLockOnlyChange test as the detailed GPIO section.
 */
#include "platform/report/text/glance_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "platform/report/model/mtrr_registers.h"
#include "platform/report/text/gpio_text.h"
#include "platform/report/text/lpc_text.h"
#include "platform/report/text/report_format.h"
#include "platform/text/memory_type_text.h"

namespace platform {
namespace {

// The blocks named on the policy line: enough to show where the update went.
constexpr size_t TellingBlocks = 3;
// Pads named on the GPIO line before the rest are only counted.
constexpr size_t TellingPads = 4;

// Tries the units from the largest down and takes the first that divides the address exactly, so
// nothing is rounded: 0x100000 is 1M, 0x180000 is 1536K, and 0xFFFFFFFF stays in hex. Zero is
// handled first because every unit divides it and it would read as 0G.
std::string Bound(uint64_t address) {
  constexpr uint64_t K = 1u << 10, M = 1u << 20, G = 1u << 30;
  if (address == 0) return "0";
  if (address % G == 0) return fmt::format("{}G", address / G);
  if (address % M == 0) return fmt::format("{}M", address / M);
  if (address % K == 0) return fmt::format("{}K", address / K);
  return fmt::format("0x{:X}", address);
}

std::string PolicyLine(const PolicyReport& policy) {
  if (policy.changes.empty()) return "no field differs from the silicon defaults";
  std::map<std::string, size_t> perBlock;
  size_t pre = 0;
  for (const PolicyChangeReport& change : policy.changes) {
    ++perBlock[change.block];
    if (change.table == PolicyStage::PreMem) ++pre;
  }
  // The map yields the blocks by name and the stable sort keeps that order among equal counts, so
  // equal reports give equal text. With counts A 2, B 5, C 2 and D 2, the line names B, A and C.
  std::vector<std::pair<std::string, size_t>> blocks(perBlock.begin(), perBlock.end());
  std::stable_sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string most;
  for (size_t i = 0; i < blocks.size() && i < TellingBlocks; ++i)
    most += fmt::format("{}{} {}", i == 0 ? "" : ", ", blocks[i].first, blocks[i].second);
  // The post-memory figure is the remainder, so a change whose table is anything but PreMem counts
  // there.
  return fmt::format("{} fields changed in {} blocks (pre-memory {}, post-memory {}); most: {}", policy.changes.size(),
                     blocks.size(), pre, policy.changes.size() - pre, most);
}

std::string GpioLine(const GpioReport& gpio) {
  if (!gpio.table) return "no GPIO communities";
  std::vector<std::string> reconfigured;
  size_t lockOnly = 0;
  for (const GpioPadReport& pad : gpio.pads) {
    if (GpioLockOnlyChange(pad.before, pad.after)) ++lockOnly;
    else reconfigured.push_back(fmt::format("{}.{}", pad.group, pad.pad));
  }
  std::string named;
  for (size_t i = 0; i < reconfigured.size() && i < TellingPads; ++i) named += (i == 0 ? "" : ", ") + reconfigured[i];
  if (reconfigured.size() > TellingPads) named += ", ...";
  return fmt::format("{} pads changed: {} only locked or unlocked, {} reconfigured{}; {} configuration-locked, {} not",
                     gpio.pads.size(), lockOnly, reconfigured.size(), named.empty() ? "" : " (" + named + ")",
                     gpio.counts.locked, gpio.counts.unlocked);
}

std::string LpcLine(const LpcDecodeReport& lpc) {
  std::string opened;
  const auto add = [&opened](const std::string& what) { opened += (opened.empty() ? "" : ", ") + what; };
  if (lpc.decodeEnables.pci.value_or(0) != 0) add(LpcRegisterMeaning(1, lpc.decodeEnables));
  // LpcRegisterMeaning takes generic range i as register 2 + i, after the decode enables at 1. Bit
  // 0 of the PCI value decides whether a range is listed, and an absent value counts as 0, hence
  // as not opened.
  for (unsigned i = 0; i < lpc.genericRanges.size(); ++i)
    if ((lpc.genericRanges[i].pci.value_or(0) & 1) != 0)
      add(fmt::format("generic range {} {}", i, LpcRegisterMeaning(2 + i, lpc.genericRanges[i])));
  return opened.empty() ? "none opened" : "opened: " + opened;
}

std::string MtrrLine(const BootReport& report) {
  size_t writes = 0;
  std::map<uint32_t, uint64_t> last;
  for (const MsrWriteReport& write : report.msrWrites) {
    if (!IsMtrrMsr(write.index)) continue;
    ++writes;
    // A later write to the same MSR replaces the earlier value, so the pairs below are judged by
    // what was written last, while the write count includes every MTRR write.
    last[write.index] = write.value;
  }
  if (writes == 0) return "not written";
  size_t valid = 0, pairs = 0;
  for (uint32_t pair = 0; pair < MtrrMaxVariablePairs; ++pair) {
    // A variable pair is two consecutive MSRs, base then mask, and the valid bit sits in the mask:
    // for pair 3 the mask is MtrrVariableBaseMsr + 7. A pair whose mask was not written counts in
    // neither figure, even if its base was.
    const uint32_t mask = MtrrVariableBaseMsr + 2 * pair + 1;
    const auto found = last.find(mask);
    if (found == last.end()) continue;
    ++pairs;
    if ((found->second & MtrrPairValid) != 0) ++valid;
  }
  return fmt::format("{} writes, {} of {} variable pairs written valid; {}", writes, valid, pairs,
                     CacheMapLine(report.cacheMap));
}

std::string PostCodeLine(const std::vector<uint32_t>& codes) {
  if (codes.empty()) return "none";
  if (codes.size() == 1) return fmt::format("1: 0x{:04X}", codes.front());
  return fmt::format("{}: first 0x{:04X}, last 0x{:04X}", codes.size(), codes.front(), codes.back());
}

}  // namespace

std::string CacheMapLine(const std::vector<CacheMapRange>& map) {
  if (map.empty()) return "no cache map";
  std::string text;
  for (const CacheMapRange& range : map)
    text += fmt::format("{}{}-{} {}", text.empty() ? "" : ", ", Bound(range.base), Bound(range.end),
                        CacheTypeName(range.type));
  return text;
}

std::string GlanceToText(const BootReport& report) {
  std::string out;
  Section(out, "What the boot changed (the sections below give the detail)");
  Line(out, "  {:<12} {}", "policy", PolicyLine(report.policy));
  Line(out, "  {:<12} {}", "GPIO", GpioLine(report.gpio));
  Line(out, "  {:<12} {}", "LPC decodes", LpcLine(report.lpc));
  Line(out, "  {:<12} {}", "MTRRs", MtrrLine(report));
  Line(out, "  {:<12} {} HOBs made, {} PPIs installed, {} notifications registered", "PEI core", report.hobs.size(),
       report.ppis.size(), report.notifications.size());
  Line(out, "  {:<12} {} PCD writes, {} MSR writes", "writes", report.pcdWrites.size(), report.msrWrites.size());
  Line(out, "  {:<12} {}", "POST codes", PostCodeLine(report.postCodes));
  Line(out, "  {:<12} {} us of virtual time, deepest stack use {} bytes", "boot", report.timeUs, report.stackBytes);
  return out;
}

}  // namespace platform
