/*
 * Reduces a full comparison to a short summary. SummarizeDiff copies the changed statuses, keeps
 * the security items whose verdict differs, and counts changes per section through a table of
 * counter functions. The counts go into an array indexed by section id, receive the section fields
 * on top, and are then read out with zeros dropped. CacheRangesOnlyIn serves both the cache map's
 * count and the code that lists its ranges, which keeps the number and the rows in step.
 */
#include "platform/report/diff/diff_summary.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

using ChangeCounter = size_t (*)(const ReportDiff& diff);

// Counts each changed field and function of a block, plus one if the block itself was added,
// removed or resized, and then the separate list of policy changes. A block with 3 fields and 1
// function that grew from 64 to 72 bytes counts 5; with 2 policy changes the section shows 7.
size_t PolicyChanges(const ReportDiff& diff) {
  size_t count = 0;
  for (const PolicyBlockDifference& block : diff.blocks)
    count += block.fields.size() + block.functions.size() + (block.change != DiffChange::Changed || block.sizeBefore != block.sizeAfter ? 1 : 0);
  return count + diff.policyChanges.size();
}

// If before is empty and after has 3 ranges, the first term is max(0, 1) = 1 and the second max(3,
// 0) = 3, so the section counts 4.
size_t CacheMapChanges(const ReportDiff& diff) {
  if (!diff.cacheMap) return 0;
  const auto& [before, after] = *diff.cacheMap;
  // A map that is not written shows as one line of its own.
  return std::max<size_t>(CacheRangesOnlyIn(before, after).size(), before.empty() ? 1 : 0) +
         std::max<size_t>(CacheRangesOnlyIn(after, before).size(), after.empty() ? 1 : 0);
}

// A null counter marks a section that is not compared, with a NotCompared entry beside it.
// Optional differences count as 0 or 1 through has_value(). Row order here is free, since the
// counts are stored by section id.
constexpr std::array<SectionPrinter<ChangeCounter>, ReportSections.size()> ChangeCounters = {{
    {ReportSectionId::Warnings, [](const ReportDiff& diff) { return diff.warnings.size(); }},
    {ReportSectionId::BootErrors, [](const ReportDiff& diff) { return diff.bootErrors.size(); }},
    {ReportSectionId::Statuses, [](const ReportDiff& diff) { return diff.statuses.size(); }},
    {ReportSectionId::Hook, [](const ReportDiff& diff) { return size_t{diff.hook.has_value()}; }},
    {ReportSectionId::Security, [](const ReportDiff& diff) { return diff.security.size(); }},
    {ReportSectionId::PostCodes, [](const ReportDiff& diff) { return diff.postCodes.size(); }},
    {ReportSectionId::DebugOutput, [](const ReportDiff& diff) { return diff.debugLines.size(); }},
    {ReportSectionId::Hobs, [](const ReportDiff& diff) { return diff.hobs.size(); }},
    {ReportSectionId::Ppis, [](const ReportDiff& diff) { return diff.ppis.size(); }},
    {ReportSectionId::Notifications, [](const ReportDiff& diff) { return diff.notifications.size(); }},
    {ReportSectionId::PcdWrites, [](const ReportDiff& diff) { return diff.pcdWrites.size(); }},
    {ReportSectionId::MsrWrites, [](const ReportDiff& diff) { return diff.msrWrites.size(); }},
    {ReportSectionId::CacheMap, CacheMapChanges},
    {ReportSectionId::Lpc, [](const ReportDiff& diff) { return diff.lpc.size(); }},
    {ReportSectionId::FlashProtection, [](const ReportDiff& diff) { return diff.flashRanges.size(); }},
    {ReportSectionId::Gpio, [](const ReportDiff& diff) { return diff.gpioPads.size() + size_t{diff.gpioLocks.has_value()}; }},
    {ReportSectionId::RootPorts, [](const ReportDiff& diff) { return diff.rootPorts.size(); }},
    {ReportSectionId::Microcode,
     [](const ReportDiff& diff) { return size_t{diff.microcodePatch.has_value()} + size_t{diff.cpuPowerInfo.has_value()}; }},
    {ReportSectionId::Policy, PolicyChanges},
    {ReportSectionId::Logo, [](const ReportDiff& diff) { return size_t{diff.logo.has_value()}; }},
    {ReportSectionId::PciInterrupts, [](const ReportDiff& diff) { return diff.pciInterrupts.size(); }},
    {ReportSectionId::Hda, [](const ReportDiff& diff) { return diff.hda.size(); }},
    {ReportSectionId::SubsystemIds, [](const ReportDiff& diff) { return diff.subsystemIds.size(); }},
    {ReportSectionId::GuestErrors, [](const ReportDiff& diff) { return diff.guestErrors.size(); }},
    {ReportSectionId::Boot,
     [](const ReportDiff& diff) { return size_t{diff.timeUs.has_value()} + size_t{diff.stackBytes.has_value()}; }},
    {ReportSectionId::Extraction,
     [](const ReportDiff& diff) { return diff.extractionHandlers.size() + diff.extractionCalls.size(); }},
    {ReportSectionId::EcService, [](const ReportDiff& diff) { return diff.ecCalls.size() + size_t{diff.ecDigest.has_value()}; }},
    {ReportSectionId::CrashLog,
     [](const ReportDiff& diff) { return size_t{diff.crashLogHob.has_value()} + diff.crashLogCopies.size(); }},
    {ReportSectionId::Inputs, nullptr, NotComparedInputs},
    {ReportSectionId::Glance, nullptr, NotComparedGlance},
    {ReportSectionId::SecurityValues, nullptr, NotComparedSecurityValues},
    {ReportSectionId::Trace, nullptr, NotComparedTrace},
}};
static_assert(NamesEverySectionOnce(ChangeCounters), "the summary counts the changes of every compared section");

}  // namespace

// Takes matches out of a copy of other as it goes: {A, A, B} against {A} gives {A, B}. The result
// keeps the order of map, so it is in address order only if map is.
std::vector<CacheMapRange> CacheRangesOnlyIn(const std::vector<CacheMapRange>& map, const std::vector<CacheMapRange>& other) {
  // Each range of other matches one of map at most, so a range one map lists twice shows.
  std::vector<CacheMapRange> only, unmatched = other;
  for (const CacheMapRange& range : map) {
    if (const auto match = std::find(unmatched.begin(), unmatched.end(), range); match != unmatched.end())
      unmatched.erase(match);
    else
      only.push_back(range);
  }
  return only;
}

DiffSummary SummarizeDiff(const ReportDiff& diff) {
  DiffSummary summary;
  summary.statuses = diff.statuses;
  for (const SecurityItemDifference& item : diff.security) {
    const auto verdict = [](const std::optional<SecurityItemReport>& side) {
      return side ? std::optional(side->verdict) : std::nullopt;
    };
    // A missing side gives nullopt, which differs from any verdict, so an item only one boot has
    // is listed. An item that differs elsewhere but keeps its verdict is left out here, yet still
    // counts in the Security section.
    if (verdict(item.before) != verdict(item.after)) summary.verdicts.push_back({item.key, verdict(item.before), verdict(item.after)});
  }
  // In the list's order, not the table's, so that every format counts the sections alike.
  std::array<size_t, ReportSections.size()> counts{};
  // This assigns, so it must run before the section fields are added, or their counts would be
  // lost. Section ids index the array and must stay below ReportSections.size().
  for (const SectionPrinter<ChangeCounter>& counter : ChangeCounters)
    if (counter.print != nullptr) counts[static_cast<size_t>(counter.section)] = counter.print(diff);
  for (const SectionFieldDifference& field : diff.sectionFields) ++counts[static_cast<size_t>(field.section)];
  for (const ReportSection& section : ReportSections)
    if (const size_t count = counts[static_cast<size_t>(section.id)]; count != 0) summary.counts.push_back({section.id, count});
  return summary;
}

}  // namespace platform
