/*
 * Turns the comparison of two boots into text for a reader. ReportDiffToText walks the
 * DiffTextSections table in order; an entry's printer writes the part of the ReportDiff it knows,
 * and SectionFieldLines then adds that section's leftover JSON leaves. Most list sections go
 * through ListSection and ListEntries, which pick the wording of a changed item by overload of
 * Change and of a one-sided item by Describe. The printers share nothing but the output string
 * they append to, so the order of calls is the order of the text. A section without differences
 * leaves no heading, which is why the printers test their data before they call Section.
 */
#include "platform/report/text/logo_text.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/diff/diff_summary.h"
#include "platform/report/diff/diff_summary_text.h"
#include "platform/report/text/report_item_text.h"
#include "platform/report/diff/diff_item_json.h"
#include "platform/report/diff/diff_item_text.h"
#include "platform/report/diff/json_leaf_changes.h"
#include "platform/report/text/warnings_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <type_traits>

#include "module/pi/pei_services_table.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/text/lpc_text.h"
#include "platform/report/text/root_port_text.h"
#include "platform/report/model/subsystem_id_report.h"
#include "platform/report/text/gpio_text.h"
#include "platform/report/text/policy_text.h"
#include "platform/report/text/report_format.h"
#include "platform/report/text/security_text.h"
#include "platform/report/text/ec_service_text.h"
#include "platform/text/hex_text.h"
#include "platform/text/memory_type_text.h"
#include "platform/report/text/inputs_text.h"

namespace platform {
namespace {

// Gives the sign that the legend line in ReportDiffToText explains; a value other than Removed or
// Added falls through to '~'.
char Mark(DiffChange change) {
  return change == DiffChange::Removed ? '-' : change == DiffChange::Added ? '+' : '~';
}


// Two items whose lines read alike differ in a value the line leaves out: named as the boot
// report's JSON names it.
template <typename Item>
std::string Unlike(const Item& before, const Item& after) {
  // Both items are rendered to JSON and compared leaf by leaf, so a field added to that rendering
  // shows up here without a change to this code. The leading space lets callers append the result
  // straight to a description.
  return fmt::format(" ({})", JsonLeafChangesText(DiffItemToJson(before), DiffItemToJson(after)));
}

// ---- What changed in an item that is in both boots ----
std::string Change(const HobReport& before, const HobReport& after) {
  // The length is tested first and ends the choice, so a HOB that differs in both length and data
  // is announced by its length alone; the dumps ListEntries prints beneath show the rest.
  if (before.length != after.length)
    return fmt::format("{}: length {} -> {}", Describe(before), before.length, after.length);
  // Same length and same bytes leave only fields outside the data to differ, so the JSON leaves
  // have to name the difference.
  if (before.data == after.data) return Describe(before) + Unlike(before, after);
  // The bytes follow as a dump each.
  if (before.name != after.name)
    return fmt::format("{}: named {} -> {}, data differs", Describe(before), before.name.empty() ? "(none)" : before.name,
                       after.name.empty() ? "(none)" : after.name);
  return fmt::format("{}: data differs", Describe(before));
}
// PPIs have no before-and-after wording of their own: the base's description stands for both, and
// the differing JSON leaves follow it.
std::string Change(const PpiReport& before, const PpiReport& after) { return Describe(before) + Unlike(before, after); }
// Only the base's token is printed, so the line is right just for a pair of writes to the same
// token.
std::string Change(const PcdWriteReport& before, const PcdWriteReport& after) {
  return fmt::format("token {}: 0x{:X} -> 0x{:X}", before.token, before.value, after.value);
}
// Values are padded to all 16 digits of a 64-bit register, so the two sides line up digit for
// digit: 6 reads 0x0000000000000006. The index is the base's and stands for both sides.
std::string Change(const MsrWriteReport& before, const MsrWriteReport& after) {
  return fmt::format("0x{:X}: 0x{:016X} -> 0x{:016X}", before.index, before.value, after.value);
}
std::string Change(const CallbackStatusReport& before, const CallbackStatusReport& after) {
  return fmt::format("{}: {} -> {}", before.callback, StatusName(before.status), StatusName(after.status));
}
// The other boot's pad against the base's, as both left it.
std::string Change(const GpioPadReport& before, const GpioPadReport& after) {
  // The names cross here: the parameters are the two boots, while the members before and after are
  // one pad's state at power-on and at the end. So before.after against after.after compares the
  // end states of the two boots, not one boot's change over time.
  const std::string atEnd = GpioRegisterChanges(before.after, after.after);
  std::string text = fmt::format("pad {}.{} (0x{:08X}): {}", before.group, before.pad, before.padRef,
                                 atEnd.empty() ? "alike at the end" : atEnd);
  // Power-on states are mentioned just when they differ, since a pad can end alike in both boots
  // and still have started differently.
  if (before.before != after.before) text += fmt::format(" (at power-on: {})", GpioRegisterChanges(before.before, after.before));
  // Neither register comparison gave the reader anything at this point, so the differing JSON
  // leaves are added; without them the line would say "alike at the end" and leave the '~'
  // unexplained.
  if (atEnd.empty() && before.before == after.before) text += Unlike(before, after);
  return text;
}
// A call's or a copy's line is long: the other boot's goes beneath the base's.
std::string Change(const ExtractionCallReport& before, const ExtractionCallReport& after) {
  return fmt::format("{}\n    -> {}", Describe(before), Describe(after));
}
std::string Change(const CrashLogEntryReport& before, const CrashLogEntryReport& after) {
  return fmt::format("{}\n    -> {}", Describe(before), Describe(after));
}
// The fallback for item types without an overload above; on an equal match a non-template overload
// wins over this template. A new overload belongs above ListEntries: declared after it, it would
// not be found by the ordinary lookup there, and this generic wording could be used without a
// build error.
template <typename Item>
std::string Change(const Item& before, const Item& after) {
  // Without this test, items that differ in a value Describe omits would print as "x -> x".
  if (Describe(before) == Describe(after)) return Describe(before) + Unlike(before, after);
  return fmt::format("{} -> {}", Describe(before), Describe(after));
}

// Prints entries without a heading, for sections that put several lists or other lines under one
// heading; ListSection is the form that brings its own. An entry must hold the sides its change
// implies: after for Added, before for Removed, both for Changed, because they are dereferenced
// unchecked.
template <typename Item>
void ListEntries(std::string& out, const std::vector<ListDifference<Item>>& entries) {
  for (const ListDifference<Item>& entry : entries) {
    const Item& shown = entry.change == DiffChange::Added ? *entry.after : *entry.before;
    Line(out, "  {} {}", Mark(entry.change),
         entry.change == DiffChange::Changed ? Change(*entry.before, *entry.after) : Describe(shown));
    // Decided at compile time because the body reads a data member of the item, and a plain if
    // would have to compile for every item type this template is used with.
    if constexpr (std::is_same_v<Item, HobReport>) {
      if (entry.change == DiffChange::Changed) {
        Line(out, "      before:");
        out += HexDump(entry.before->data, "      ");
        Line(out, "      after:");
        out += HexDump(entry.after->data, "      ");
      } else {
        // A HOB in one boot gets a single dump, taken from the side that exists.
        out += HexDump(shown.data, "      ");
      }
    }
  }
}

// An empty list prints nothing, heading included, so callers can pass their list without testing
// it.
template <typename Item>
void ListSection(std::string& out, const char* title, const std::vector<ListDifference<Item>>& entries) {
  if (entries.empty()) return;
  Section(out, title);
  ListEntries(out, entries);
}

// Words one boot's digest check. The table length is added when it is known, in hex: a length of
// 4096 reads "(length 0x1000)".
std::string EcDigestSide(const std::optional<EcDigestReport>& digest) {
  if (!digest) return "(no EcServiceBlock)";
  return digest->tableLength ? fmt::format("{} (length 0x{:X})", EcDigestCheckText(digest->check), *digest->tableLength)
                             : EcDigestCheckText(digest->check);
}

void EcServiceSection(const ReportDiff& diff, std::string& out) {
  if (diff.ecCalls.empty() && !diff.ecDigest) return;
  Section(out, "EC service (the silicon code's calls, the digest check)");
  ListEntries(out, diff.ecCalls);
  // The calls and the digest differ independently, so the section may end after the calls, or hold
  // the digest lines alone.
  if (!diff.ecDigest) return;
  const std::optional<EcDigestReport>& before = diff.ecDigest->before;
  const std::optional<EcDigestReport>& after = diff.ecDigest->after;
  Line(out, "  ~ digest check: {}\n    -> {}", EcDigestSide(before), EcDigestSide(after));
  // A side without the block has no digests to set against the other's, and the line above already
  // says "(no EcServiceBlock)" for it. The dereferences below rely on this return.
  if (!before || !after) return;
  // The check's wording can be the same in both boots while the bytes behind it differ, so both
  // digests are compared on their own account.
  if (before->digest != after->digest)
    Line(out, "      block's digest {} -> {}", HexBytes(before->digest), HexBytes(after->digest));
  if (before->tableDigest != after->tableDigest)
    Line(out, "      table's SHA-256 {} -> {}", before->tableDigest.empty() ? "(none)" : HexBytes(before->tableDigest),
         after->tableDigest.empty() ? "(none)" : HexBytes(after->tableDigest));
}

// Lists the differing blocks first, then the policy changes their fields do not show, under one
// heading. Either list alone is enough to open the section.
void PolicySection(std::string& out, const std::vector<PolicyBlockDifference>& blocks,
                   const std::vector<ListDifference<PolicyChangeReport>>& changes) {
  if (blocks.empty() && changes.empty()) return;
  Section(out, "Policy blocks");
  for (const PolicyBlockDifference& block : blocks) {
    const char* const table = block.table == PolicyStage::PreMem ? "pre-memory" : "post-memory";
    // A block in one boot has no pairs of fields to list, so its size is given instead, from the
    // side that has it: sizeBefore with "base" when removed, sizeAfter with "other" when added.
    if (block.change != DiffChange::Changed) {
      Line(out, "  {} {} ({}): {} bytes, only in the {} boot", Mark(block.change), block.block, table,
           block.change == DiffChange::Removed ? block.sizeBefore : block.sizeAfter,
           block.change == DiffChange::Removed ? "base" : "other");
      continue;
    }
    Line(out, "  ~ {} ({})", block.block, table);
    if (block.sizeBefore != block.sizeAfter) Line(out, "    size {} -> {} bytes", block.sizeBefore, block.sizeAfter);
    // Byte and word fields are mostly counts, ratios and power values, so they get their decimal
    // value too; dwords are mostly flag sets and addresses. A side still holding the silicon
    // default's fill holds no value anyone chose: it reads as fill, and no decimal is given.
    for (const BlockFieldDifference& field : block.fields) {
      // Fill on one side is enough to switch the whole line to the fill wording, because a decimal
      // pair would present the fill as a number to compare with the other side's.
      const bool fill = field.beforeFill != 0 || field.afterFill != 0;
      const std::string text =
          fill ? PolicyFillFieldText(field.offset, field.width, field.before, field.beforeFill, field.after, field.afterFill)
               : PolicyFieldText(field.offset, field.width, field.before, field.after);
      // A one-byte field going from 0x1C to 0x20 gets "(28 -> 32)" after its text, while a
      // four-byte field gets no decimals. The sources come last in both forms.
      if (field.width <= 2 && !fill)
        Line(out, "    {}  ({} -> {}){}", text, field.before, field.after, PolicySourcesText(field.sources, field.boardStep));
      else
        Line(out, "    {}{}", text, PolicySourcesText(field.sources, field.boardStep));
    }
    for (const ListDifference<CodeReference>& function : block.functions) {
      const auto side = [](const std::optional<CodeReference>& code) { return code ? code->symbol : std::string("(none)"); };
      // The offset comes from whichever side has the reference, the base's first. At least one
      // side must be present, as the other is dereferenced without a test.
      const CodeReference& at = function.before ? *function.before : *function.after;
      Line(out, "    dword 0x{:X} names {} -> {}", at.offset, side(function.before), side(function.after));
    }
  }
  if (changes.empty()) return;
  // These entries sit beneath the blocks under the same heading, so this line sets them apart; it
  // is skipped when there are none.
  Line(out, "  changes against the silicon defaults that the fields above do not show:");
  ListEntries(out, changes);
}

// Compares two cache maps as sets of ranges: what the base has alone is marked '-', what the other
// boot has alone '+'. The heading is printed without a test, so the caller must make sure the maps
// differ.
void CacheMapSection(std::string& out, const std::vector<CacheMapRange>& before,
                     const std::vector<CacheMapRange>& after) {
  Section(out, "Cache map");
  // An empty map means the boot did not write the MTRRs. It has no ranges to print, so without
  // this line its side would be silent and the other boot's ranges would look like plain
  // additions.
  if (before.empty()) Line(out, "  - (MTRRs not written)");
  for (const CacheMapRange& range : CacheRangesOnlyIn(before, after))
    Line(out, "  - [0x{:010X}, 0x{:010X})  {}", range.base, range.end, CacheTypeName(range.type));
  if (after.empty()) Line(out, "  + (MTRRs not written)");
  // The same call with the arguments swapped gives the other boot's own ranges. The upper bound is
  // printed as exclusive, hence the closing parenthesis.
  for (const CacheMapRange& range : CacheRangesOnlyIn(after, before))
    Line(out, "  + [0x{:010X}, 0x{:010X})  {}", range.base, range.end, CacheTypeName(range.type));
}

}  // namespace

namespace {

// Each changed item as both boots judge it, with the deciding values that differ.
void SecuritySection(std::string& out, const std::vector<SecurityItemDifference>& items) {
  if (items.empty()) return;
  Section(out, "Security");
  for (const SecurityItemDifference& item : items) {
    // An item must have at least one side: a missing base side means the other is dereferenced at
    // once. After this test and the next, both sides are known to be present.
    if (!item.before) {
      Line(out, "  + {}", SecurityItemLine(*item.after));
      continue;
    }
    if (!item.after) {
      Line(out, "  - {}", SecurityItemLine(*item.before));
      continue;
    }
    Line(out, "  ~ {}", SecurityItemLine(*item.before));
    Line(out, "    -> {}", SecurityItemLine(*item.after));
    if (item.before->title != item.after->title) Line(out, "      title: {} -> {}", item.before->title, item.after->title);
    for (const SecurityValueDifference& value : item.values)
      Line(out, "      {}: {} -> {}", value.name, value.before.value_or("(not named before)"),
           value.after.value_or("(no longer named)"));
  }
}

}  // namespace

namespace {

using DiffTextPrinter = void (*)(const ReportDiff& diff, std::string& out);

// The section's values no readable line above speaks of, by their path in the boot report's JSON.
void SectionFieldLines(const ReportDiff& diff, ReportSectionId section, std::string& out) {
  // The heading waits for the first leaf that belongs to this section, so a section without
  // leftover leaves adds nothing. The scan runs over the whole list and does not depend on its
  // order.
  bool first = true;
  for (const SectionFieldDifference& field : diff.sectionFields) {
    if (field.section != section) continue;
    // The formatted string is a temporary that lives until the end of this statement, so its
    // c_str() is valid for the call to Section but must not be kept beyond it.
    if (first) Section(out, fmt::format("Other values of {} (by their keys in the JSON report)", SectionKey(section)).c_str());
    first = false;
    Line(out, "  ~ {}: {} -> {}", field.path, JsonLeafText(field.before), JsonLeafText(field.after));
  }
}

// The row order here is the order of the printed sections. A printer is a plain function pointer,
// so its lambda cannot capture and has to take all it needs from diff. Rows with a null printer
// carry a NotCompared value instead, yet they still pass through SectionFieldLines.
constexpr std::array<SectionPrinter<DiffTextPrinter>, ReportSections.size()> DiffTextSections = {{
    {ReportSectionId::Inputs, nullptr, NotComparedInputs},
    {ReportSectionId::Warnings,
     [](const ReportDiff& diff, std::string& out) { ListSection(out, "Warnings (records a capacity cut short)", diff.warnings); }},
    {ReportSectionId::BootErrors,
     [](const ReportDiff& diff, std::string& out) {
       ListSection(out, "Boot errors (stand-ins that could not do their part)", diff.bootErrors);
     }},
    {ReportSectionId::Policy,
     [](const ReportDiff& diff, std::string& out) { PolicySection(out, diff.blocks, diff.policyChanges); }},
    {ReportSectionId::Statuses, [](const ReportDiff& diff, std::string& out) { ListSection(out, "Statuses", diff.statuses); }},
    {ReportSectionId::Security, [](const ReportDiff& diff, std::string& out) { SecuritySection(out, diff.security); }},
    {ReportSectionId::Hook,
     [](const ReportDiff& diff, std::string& out) {
       if (!diff.hook) return;
       Section(out, "PlatformHook");
       Line(out, "  ~ {} -> {}", Describe(diff.hook->before), Describe(diff.hook->after));
     }},
    {ReportSectionId::Hobs,
     [](const ReportDiff& diff, std::string& out) { ListSection(out, "HOBs created by the module", diff.hobs); }},
    {ReportSectionId::Ppis,
     [](const ReportDiff& diff, std::string& out) { ListSection(out, "PPIs installed by the module", diff.ppis); }},
    {ReportSectionId::Notifications,
     [](const ReportDiff& diff, std::string& out) {
       ListSection(out, "Notifications registered by the module", diff.notifications);
     }},
    {ReportSectionId::PcdWrites, [](const ReportDiff& diff, std::string& out) { ListSection(out, "PCD writes", diff.pcdWrites); }},
    {ReportSectionId::MsrWrites, [](const ReportDiff& diff, std::string& out) { ListSection(out, "MSR writes", diff.msrWrites); }},
    {ReportSectionId::PostCodes,
     [](const ReportDiff& diff, std::string& out) { ListSection(out, "POST codes (port 0x80)", diff.postCodes); }},
    {ReportSectionId::DebugOutput,
     [](const ReportDiff& diff, std::string& out) { ListSection(out, "Debug output", diff.debugLines); }},
    {ReportSectionId::GuestErrors,
     [](const ReportDiff& diff, std::string& out) {
       ListSection(out, "Accesses a real device would not accept", diff.guestErrors);
     }},
    {ReportSectionId::CacheMap,
     [](const ReportDiff& diff, std::string& out) {
       if (diff.cacheMap) CacheMapSection(out, diff.cacheMap->before, diff.cacheMap->after);
     }},
    {ReportSectionId::Lpc,
     [](const ReportDiff& diff, std::string& out) {
       if (!diff.lpc.empty()) Section(out, "LPC decodes (bridge 0:31:0, copy behind port 0x88)");
       for (const LpcRegisterDifference& reg : diff.lpc) {
         // The register's name also brings its width in bytes, so both values are written at the
         // same width.
         const LpcRegisterName name = LpcRegisterNameAt(reg.index);
         Line(out, "  ~ {}: {} -> {}", name.label, LpcRegisterText(reg.before, name.bytes),
              LpcRegisterText(reg.after, name.bytes));
       }
     }},
    {ReportSectionId::FlashProtection,
     [](const ReportDiff& diff, std::string& out) {
       if (!diff.flashRanges.empty()) Section(out, "Flash protected ranges (PchFlashProtectBlock)");
       const auto side = [](const std::optional<FlashRangeReport>& range) {
         return range ? FlashRangeText(*range) : std::string("(no PchFlashProtectBlock)");
       };
       for (const FlashRangeDifference& range : diff.flashRanges)
         Line(out, "  ~ range {}: {} -> {}", range.index, side(range.before), side(range.after));
     }},
    {ReportSectionId::Gpio,
     [](const ReportDiff& diff, std::string& out) {
       // ListSection prints the heading itself when there are pads, and nothing at all when there
       // are none.
       ListSection(out, "GPIO pads (changed since power-on) and lock counts", diff.gpioPads);
       if (diff.gpioLocks) {
         // Opens the section when the lock counts are the only difference; with pads listed, the
         // heading is already there. The two titles are separate literals and have to be kept the
         // same.
         if (diff.gpioPads.empty()) Section(out, "GPIO pads (changed since power-on) and lock counts");
         Line(out, "  ~ {} -> {}", Describe(diff.gpioLocks->before), Describe(diff.gpioLocks->after));
       }
     }},
    {ReportSectionId::Logo,
     [](const ReportDiff& diff, std::string& out) {
       if (!diff.logo) return;
       Section(out, "Boot logo (SaGraphicsBlock)");
       const auto describe = [](const std::optional<LogoReport>& logo) {
         return logo ? LogoSummary(*logo) : std::string("(no SaGraphicsBlock)");
       };
       Line(out, "  ~ {}", describe(diff.logo->before));
       Line(out, "    -> {}", describe(diff.logo->after));
       // Two logos can have the same summary and still show different pictures, so the pixels are
       // compared separately. That needs both logos; with one missing, the lines above already
       // tell the difference.
       if (diff.logo->before && diff.logo->after && !SameLogoPixels(*diff.logo->before, *diff.logo->after))
         Line(out, "    the pixels differ");
     }},
    {ReportSectionId::RootPorts,
     [](const ReportDiff& diff, std::string& out) {
       if (!diff.rootPorts.empty()) Section(out, "PCI Express root ports");
       for (const ValueDifference<RootPortReport>& port : diff.rootPorts)
         Line(out, "  ~ {}\n    -> {}", RootPortLine(port.before), RootPortLine(port.after));
     }},
    {ReportSectionId::PciInterrupts,
     [](const ReportDiff& diff, std::string& out) {
       ListSection(out, "PCI interrupts (PchInterruptBlock)", diff.pciInterrupts);
     }},
    {ReportSectionId::Hda,
     [](const ReportDiff& diff, std::string& out) { ListSection(out, "Audio verb tables (PchHdaBlock)", diff.hda); }},
    {ReportSectionId::SubsystemIds,
     [](const ReportDiff& diff, std::string& out) {
       ListSection(out, "Subsystem IDs programmed (vendor:subsystem)", diff.subsystemIds);
     }},
    {ReportSectionId::Microcode,
     [](const ReportDiff& diff, std::string& out) {
       // The patch and the power information differ independently but share one heading, so it is
       // printed once when either is there. The Boot section below does the same for its time and
       // stack lines.
       if (diff.microcodePatch || diff.cpuPowerInfo) Section(out, "Microcode patch and processor power (CpuPowerInfoHob)");
       if (diff.microcodePatch)
         Line(out, "  ~ patch: {} -> {}", DescribeMicrocodePatch(diff.microcodePatch->before),
              DescribeMicrocodePatch(diff.microcodePatch->after));
       if (diff.cpuPowerInfo)
         Line(out, "  ~ CpuPowerInfoHob: {} -> {}", DescribeCpuPowerInfo(diff.cpuPowerInfo->before),
              DescribeCpuPowerInfo(diff.cpuPowerInfo->after));
     }},
    {ReportSectionId::Extraction,
     [](const ReportDiff& diff, std::string& out) {
       if (diff.extractionHandlers.empty() && diff.extractionCalls.empty()) return;
       Section(out, "Section extraction (handlers, then the sections the PEI core opened)");
       // One heading covers both lists, so they go through ListEntries, handlers before calls;
       // ListSection would print a heading for each.
       ListEntries(out, diff.extractionHandlers);
       ListEntries(out, diff.extractionCalls);
     }},
    {ReportSectionId::EcService, EcServiceSection},
    {ReportSectionId::CrashLog,
     [](const ReportDiff& diff, std::string& out) {
       // The HOB's presence and the copies are separate differences: copies can differ while both
       // boots made the HOB, and then the CrashLogHob line is left out.
       if (!diff.crashLogHob && diff.crashLogCopies.empty()) return;
       Section(out, "Crash log (CrashLogHob)");
       const auto made = [](bool hob) { return hob ? "made" : "not made"; };
       if (diff.crashLogHob) Line(out, "  ~ CrashLogHob {} -> {}", made(diff.crashLogHob->before), made(diff.crashLogHob->after));
       ListEntries(out, diff.crashLogCopies);
     }},
    {ReportSectionId::Boot,
     [](const ReportDiff& diff, std::string& out) {
       if (diff.timeUs || diff.stackBytes) Section(out, "Boot");
       if (diff.timeUs) Line(out, "  ~ virtual time {} us -> {} us", diff.timeUs->before, diff.timeUs->after);
       if (diff.stackBytes)
         Line(out, "  ~ deepest stack use {} bytes -> {} bytes", diff.stackBytes->before, diff.stackBytes->after);
     }},
    {ReportSectionId::Glance, nullptr, NotComparedGlance},
    {ReportSectionId::SecurityValues, nullptr, NotComparedSecurityValues},
    {ReportSectionId::Trace, nullptr, NotComparedTrace},
}};
// Stops the build when the table and the list of sections part ways, so a new report section needs
// a row above, either with a printer or with a null one and its NotCompared value.
static_assert(NamesEverySectionOnce(DiffTextSections), "the text comparison shows every compared section");

}  // namespace

// Builds the whole text: inputs, summary, legend, then the sections. The inputs come first in both
// outcomes, so a result without differences still says which boots were compared.
std::string ReportDiffToText(const ReportDiff& diff) {
  // Empty() alone decides this path. A kind of difference it does not count would be reported as
  // "No differences" when nothing else differs, whatever printer it has in the table.
  if (diff.Empty()) return DiffInputsToText(diff.inputs) + "\nNo differences: both boots left the same report.\n";
  std::string out;
  DiffSummaryText(diff, out);
  Line(out, "\n- only in the base boot, + only in the other boot, ~ in both but changed");
  for (const SectionPrinter<DiffTextPrinter>& section : DiffTextSections) {
    // A null printer skips just the readable part. The leftover leaves are still asked for, so a
    // difference filed under such a section is printed all the same.
    if (section.print != nullptr) section.print(diff, out);
    SectionFieldLines(diff, section.section, out);
  }
  // The inputs are put in front here, after the rest has been gathered in out.
  return DiffInputsToText(diff.inputs) + out;
}

}  // namespace platform
