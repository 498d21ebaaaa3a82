/*
 * Flattens the comparison of two boots into short entries of a name, the value before and the
 * value after. ChangedThings walks the sections of the diff in a fixed order, describing each in
 * place or through an Add helper, and all of them write to one ThingList, which drops exact
 * repeats. A side that lacks the item usually reads "-", and long lists are cut to their first
 * items or to counts. SweepLeftOutReason and IsSummedThing do not use the diff: they classify a
 * JSON pointer and a thing's name against fixed tables.
 */
#include "platform/sweep/changed_things.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "platform/report/diff/diff_summary.h"
#include "platform/report/diff/json_leaf_changes.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/report/text/policy_text.h"
#include "platform/report/text/warnings_text.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/text/logo_text.h"
#include "platform/report/text/lpc_text.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/model/pci_interrupt_report.h"
#include "platform/report/text/root_port_text.h"
#include "platform/report/model/subsystem_id_report.h"
#include "platform/text/guid_text.h"
#include "platform/text/hex_text.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

constexpr std::string_view Absent = "-";

// The names of the summed things, as ChangedThings gives them.
constexpr std::array<std::string_view, 4> SummedThings = {"virtual time", "debug lines", "POST codes", "guest errors"};

// A list of one kind of item can hold only so many before the things stop being compact; the rest
// is counted.
constexpr size_t ListedItems = 4;

// Collects the entries in the order they were first added. An entry equal to an earlier one is
// dropped, so several records that come out as the same text show once.
class ThingList {
 public:
  void Add(std::string thing, std::string before, std::string after) {
    ChangedThing entry{std::move(thing), std::move(before), std::move(after)};
    // The search is linear over all entries so far, which keeps the order without a second index
    // but makes the cost grow with the square of the list's length.
    if (std::find(things_.begin(), things_.end(), entry) == things_.end()) things_.push_back(std::move(entry));
  }
  // Moves the entries out, so this must be the last call on the list.
  std::vector<ChangedThing> Take() { return std::move(things_); }

 private:
  std::vector<ChangedThing> things_;
};

// Any stage other than PreMem reads "post".
const char* TableName(PolicyStage stage) { return stage == PolicyStage::PreMem ? "pre" : "post"; }

// Both sides of an entry of a list comparison, each described, or "-" for the side that lacks it.
template <typename Item, typename Describe>
void AddEntry(ThingList& things, std::string thing, const ListDifference<Item>& entry, Describe describe) {
  // describe runs only for a side that exists. Callers build the name from whichever side is
  // present, so an entry must have at least one.
  things.Add(std::move(thing), entry.before ? describe(*entry.before) : std::string(Absent),
             entry.after ? describe(*entry.after) : std::string(Absent));
}

void AddBlocks(ThingList& things, const std::vector<PolicyBlockDifference>& blocks) {
  for (const PolicyBlockDifference& block : blocks) {
    const std::string name = fmt::format("policy {} {}", TableName(block.table), block.block);
    // A size of zero stands for a block the boot does not have: sizes 0 and 64 read "-" and "64
    // bytes".
    const auto size = [](size_t bytes) { return bytes == 0 ? std::string(Absent) : fmt::format("{} bytes", bytes); };
    // An added or removed block always gets its size entry. A block present in both gets one only
    // when the size differs, and otherwise shows just through its fields and functions below.
    if (block.change != DiffChange::Changed || block.sizeBefore != block.sizeAfter)
      things.Add(name + " size", size(block.sizeBefore), size(block.sizeAfter));
    for (const BlockFieldDifference& field : block.fields)
      things.Add(fmt::format("{} {}", name, Hex(field.offset)), Hex(field.before), Hex(field.after));
    for (const auto& function : block.functions) {
      // The offset comes from the before side when there is one, so a function only in the later
      // boot is still named by its own offset.
      const CodeReference& at = function.before ? *function.before : *function.after;
      AddEntry(things, fmt::format("{} {} function", name, Hex(at.offset)), function,
               [](const CodeReference& code) { return code.symbol; });
    }
  }
}

// A HOB whose length stayed is shown by its first differing byte.
void AddHobs(ThingList& things, const std::vector<ListDifference<HobReport>>& hobs) {
  for (const auto& entry : hobs) {
    const HobReport& hob = entry.before ? *entry.before : *entry.after;
    std::string thing = hob.guid ? fmt::format("HOB {}", Named(hob.name, *hob.guid)) : fmt::format("HOB type {}", hob.type);
    // Equal lengths would read the same on both sides and hide the change, so this case looks into
    // the data; a HOB that is new, gone or resized is described by its length.
    if (entry.before && entry.after && entry.before->length == entry.after->length) {
      const std::vector<uint8_t>& a = entry.before->data;
      const std::vector<uint8_t>& b = entry.after->data;
      // Ends at the first index where the bytes differ or either side runs out. For 01 02 03
      // against 01 09 03 it stops at 1, and the entry shows 02 against 09; a side with no byte
      // there reads "-".
      size_t at = 0;
      while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
      const auto byte = [at](const std::vector<uint8_t>& data) {
        return at < data.size() ? fmt::format("byte {}: {}", Hex(at), Hex(data[at])) : std::string(Absent);
      };
      things.Add(std::move(thing), byte(a), byte(b));
      continue;
    }
    AddEntry(things, std::move(thing), entry, [](const HobReport& h) { return fmt::format("length {}", h.length); });
  }
}

// Plain values (POST codes, debug lines, guest errors): only how many are only in each boot.
template <typename Item>
void AddCounted(ThingList& things, const char* thing, const std::vector<ListDifference<Item>>& entries) {
  if (entries.empty()) return;
  size_t removed = 0, added = 0;
  for (const auto& entry : entries) {
    // An entry with both sides would count in both totals. Three entries with only a before side
    // and one with only an after side give "3 only here" and "1 only here".
    removed += entry.before ? 1 : 0;
    added += entry.after ? 1 : 0;
  }
  things.Add(thing, fmt::format("{} only here", removed), fmt::format("{} only here", added));
}

// The POST codes that only each boot sent, the first few of them.
void AddPostCodes(ThingList& things, const std::vector<ListDifference<uint32_t>>& codes) {
  if (codes.empty()) return;
  // Called once per boot: the same list is read twice, each time skipping entries that lack the
  // wanted side.
  const auto side = [&codes](bool before) {
    std::string text;
    size_t count = 0;
    for (const auto& entry : codes) {
      const std::optional<uint32_t>& code = before ? entry.before : entry.after;
      if (!code) continue;
      // The old count is compared and the count goes on past the limit, so the remainder is known
      // afterwards: six codes print the first four and then " (+2)".
      if (count++ < ListedItems) text += (text.empty() ? "" : " ") + fmt::format("0x{:04X}", *code);
    }
    if (count > ListedItems) text += fmt::format(" (+{})", count - ListedItems);
    return text.empty() ? std::string(Absent) : text;
  };
  things.Add("POST codes", side(true), side(false));
}

// The HDA lines that only each boot has, the first of them and how many more.
void AddHda(ThingList& things, const std::vector<ListDifference<std::string>>& lines) {
  if (lines.empty()) return;
  const auto side = [&lines](bool before) {
    std::string first;
    size_t count = 0;
    for (const auto& entry : lines) {
      const std::optional<std::string>& line = before ? entry.before : entry.after;
      if (!line) continue;
      // Only the first line is kept while the rest are counted, so three lines read as the first
      // one followed by "(+2 lines)".
      if (count++ == 0) first = *line;
    }
    if (count == 0) return std::string(Absent);
    return count == 1 ? first : fmt::format("{} (+{} lines)", first, count - 1);
  };
  things.Add("HDA verb tables", side(true), side(false));
}

// Describes the ranges of map that CacheRangesOnlyIn finds missing from other, so the caller runs
// it twice with the arguments swapped to get both sides.
std::string CacheRanges(const std::vector<CacheMapRange>& map, const std::vector<CacheMapRange>& other) {
  // An empty map is kept apart from a map with no ranges of its own, which reads "-" at the end.
  if (map.empty()) return "MTRRs not written";
  std::string text;
  size_t count = 0;
  for (const CacheMapRange& range : CacheRangesOnlyIn(map, other)) {
    // The bracket and parenthesis mark a half-open range: base belongs to it, end does not. Ranges
    // past the fourth are only counted.
    if (count++ < ListedItems)
      text += (text.empty() ? "" : " ") + fmt::format("[0x{:X},0x{:X}) {}", range.base, range.end, CacheTypeName(range.type));
  }
  if (count > ListedItems) text += fmt::format(" (+{})", count - ListedItems);
  return text.empty() ? std::string(Absent) : text;
}

// A GUID by its known name alone: the things stay short.
std::string ShortName(const std::string& name, const EFI_GUID& guid) { return name.empty() ? GuidText(guid) : name; }

// Follows the call through its stages and stops where it stopped: no handler, then get-info, then
// decode. When decode was not called, the status of the whole call closes the text instead.
std::string ExtractionOutcome(const ExtractionCallReport& call) {
  if (!call.handlerFound) return fmt::format("{} bytes, no handler: {}", call.inputSize, StatusName(call.status));
  std::string text = fmt::format("{} bytes, get-info {}", call.inputSize, StatusName(call.getInfoStatus));
  // EFI_ERROR is true for error codes only, so the output size is shown after a warning status as
  // well as after success.
  if (!EFI_ERROR(call.getInfoStatus)) text += fmt::format(" (output {} bytes)", call.outputSize);
  return call.decodeCalled ? text + fmt::format(", decode {}", StatusName(call.decodeStatus))
                           : text + fmt::format(", {}", StatusName(call.status));
}

std::string EcDigestSide(const std::optional<EcDigestReport>& digest) {
  if (!digest) return std::string(Absent);
  // The length is tested for presence, so a recorded length of zero would still be printed.
  return digest->tableLength ? fmt::format("{} (length {})", EcDigestCheckKey(digest->check), Hex(*digest->tableLength))
                             : EcDigestCheckKey(digest->check);
}

// Adds what the boot services did: section extraction, EC calls and the crash log. Each loop takes
// the name from whichever side exists and leaves the values to the description, so a change shows
// under one stable name.
void AddBootServices(ThingList& things, const ReportDiff& diff) {
  for (const auto& entry : diff.extractionHandlers) {
    const ExtractionHandlerReport& handler = entry.before ? *entry.before : *entry.after;
    AddEntry(things, "extraction handler " + ShortName(handler.guidName, handler.guid), entry,
             [](const ExtractionHandlerReport& h) { return fmt::format("decode {}, get-info {}", h.decode, h.getInfo); });
  }
  for (const auto& entry : diff.extractionCalls) {
    const ExtractionCallReport& call = entry.before ? *entry.before : *entry.after;
    AddEntry(things,
             fmt::format("extraction {} {}", ShortName(call.fileName, call.file), ShortName(call.sectionName, call.section)),
             entry, ExtractionOutcome);
  }
  for (const auto& entry : diff.ecCalls) {
    const EcServiceCall& call = entry.before ? *entry.before : *entry.after;
    AddEntry(things, "EC call " + EcCallText(call.call), entry, [](const EcServiceCall& c) {
      // The result is printed only for a call that Answered() accepts; otherwise the status stands
      // alone, so an unanswered call does not appear to have returned a value.
      const bool read = c.Answered();
      return read ? fmt::format("{}, answer {}", StatusName(c.status), Hex(c.result)) : StatusName(c.status);
    });
  }
  if (diff.ecDigest) things.Add("EC digest check", EcDigestSide(diff.ecDigest->before), EcDigestSide(diff.ecDigest->after));
  if (diff.crashLogHob) {
    // The HOB is either there or not, so false takes the same "-" as any other missing item.
    const auto made = [](bool hob) { return hob ? std::string("made") : std::string(Absent); };
    things.Add("crash-log HOB", made(diff.crashLogHob->before), made(diff.crashLogHob->after));
  }
  for (const auto& entry : diff.crashLogCopies) {
    const CrashLogEntryReport& copy = entry.before ? *entry.before : *entry.after;
    AddEntry(things, "crash-log copy " + Hex(copy.address), entry, [](const CrashLogEntryReport& c) {
      // Empty firstBytes is reported as a copy outside permanent memory, so the size is then the
      // only detail given.
      return c.firstBytes.empty() ? fmt::format("{} bytes outside permanent memory", c.size)
                                  : fmt::format("{} bytes, first bytes {}", c.size, HexBytes(c.firstBytes));
    });
  }
}

}  // namespace

// The order of the blocks below is the order of the result. Sections without differences add
// nothing, so two boots with an empty diff give an empty list.
std::vector<ChangedThing> ChangedThings(const ReportDiff& diff) {
  ThingList things;
  for (const auto& entry : diff.warnings) AddEntry(things, "warning", entry, WarningText);
  for (const auto& entry : diff.bootErrors) AddEntry(things, "boot error", entry, [](const std::string& s) { return s; });
  AddBlocks(things, diff.blocks);
  for (const auto& entry : diff.policyChanges) {
    const PolicyChangeReport& change = entry.before ? *entry.before : *entry.after;
    AddEntry(things, fmt::format("policy change {} {} {}", TableName(change.table), change.block, Hex(change.offset)), entry,
             [](const PolicyChangeReport& c) {
               // The note and the source list are both optional, and each brings its own comma, so
               // the text has no stray separators when one or both are missing.
               const std::string note = BoardStepNote(c.boardStep);
               return fmt::format("default {}{}{}", Hex(c.before), c.sources.empty() ? "" : ", from " + PolicySourceList(c.sources),
                                  note.empty() ? "" : ", " + note);
             });
  }
  for (const auto& entry : diff.statuses) {
    const CallbackStatusReport& run = entry.before ? *entry.before : *entry.after;
    AddEntry(things, "status " + run.callback, entry, [](const CallbackStatusReport& r) { return StatusName(r.status); });
  }
  // Both sides of the hook exist whenever it differs, so a boot that did not run it reads "not
  // called" rather than "-".
  if (diff.hook) {
    const auto describe = [](const HookReport& hook) {
      return hook.called ? fmt::format("{}, value {}", StatusName(hook.status), Hex(hook.value)) : std::string("not called");
    };
    things.Add("PlatformHook", describe(diff.hook->before), describe(diff.hook->after));
  }
  AddHobs(things, diff.hobs);
  // A PPI is described by its presence alone: one side reads "installed" and the other "-".
  for (const auto& entry : diff.ppis) {
    const PpiReport& ppi = entry.before ? *entry.before : *entry.after;
    AddEntry(things, "PPI " + Named(ppi.name, ppi.guid), entry, [](const PpiReport&) { return std::string("installed"); });
  }
  for (const auto& entry : diff.notifications) {
    const NotificationReport& n = entry.before ? *entry.before : *entry.after;
    AddEntry(things, "notification " + Named(n.name, n.guid), entry, [](const NotificationReport& r) {
      return fmt::format("{} flags {}", r.callback, Hex(r.flags));
    });
  }
  for (const auto& entry : diff.pcdWrites) {
    const PcdWriteReport& write = entry.before ? *entry.before : *entry.after;
    // Token numbers can repeat across token spaces, so the GUID goes into the name when it was
    // recorded; without it two different PCDs could look like one.
    const std::string thing = write.tokenSpace ? fmt::format("PCD {} ({})", write.token, GuidText(*write.tokenSpace))
                                               : fmt::format("PCD {}", write.token);
    AddEntry(things, thing, entry, [](const PcdWriteReport& w) { return Hex(w.value); });
  }
  for (const auto& entry : diff.msrWrites) {
    const MsrWriteReport& write = entry.before ? *entry.before : *entry.after;
    AddEntry(things, "MSR " + Hex(write.index), entry, [](const MsrWriteReport& w) { return Hex(w.value); });
  }
  // A security item is one thing by its verdict: what decides it shows as the things above.
  for (const SecurityItemDifference& item : diff.security) {
    const auto verdict = [](const std::optional<SecurityItemReport>& side) {
      return side ? std::string(SecurityVerdictName(side->verdict)) : std::string(Absent);
    };
    // Comparing the texts covers an item that only one boot has, as "-" differs from any verdict
    // name. An item whose reason or deciding values changed under the same verdict adds nothing
    // here.
    if (verdict(item.before) != verdict(item.after))
      things.Add("security " + item.key, verdict(item.before), verdict(item.after));
  }
  AddPostCodes(things, diff.postCodes);
  AddCounted(things, "debug lines", diff.debugLines);
  AddCounted(things, "guest errors", diff.guestErrors);
  // The swapped arguments make each side list only the ranges the other boot lacks, instead of
  // both full maps.
  if (diff.cacheMap)
    things.Add("cache map", CacheRanges(diff.cacheMap->before, diff.cacheMap->after),
               CacheRanges(diff.cacheMap->after, diff.cacheMap->before));
  // Name and byte count are looked up once by the register's index, so both values are formatted
  // with the same count.
  for (const LpcRegisterDifference& reg : diff.lpc) {
    const LpcRegisterName name = LpcRegisterNameAt(reg.index);
    things.Add("LPC " + name.label, LpcRegisterText(reg.before, name.bytes), LpcRegisterText(reg.after, name.bytes));
  }
  for (const FlashRangeDifference& range : diff.flashRanges) {
    const auto side = [](const std::optional<FlashRangeReport>& r) { return r ? FlashRangeText(*r) : std::string(Absent); };
    things.Add(fmt::format("flash range {}", range.index), side(range.before), side(range.after));
  }
  for (const auto& entry : diff.gpioPads) {
    const GpioPadReport& pad = entry.before ? *entry.before : *entry.after;
    // A pad missing from one boot's list is as the board left it at power-on there.
    AddEntry(things, fmt::format("GPIO pad {}.{}", pad.group, pad.pad), entry, [](const GpioPadReport& p) {
      // The member named after is the pad's own recorded state and is read for both boots; it is
      // not the later side of the comparison. The lock suffixes appear only when set.
      return fmt::format("DW0 0x{:08X} DW1 0x{:08X}{}{}", p.after.dw0, p.after.dw1, p.after.cfgLock ? " cfg-locked" : "",
                         p.after.txLock ? " tx-locked" : "");
    });
  }
  if (diff.gpioLocks) {
    const auto counts = [](const GpioLockCounts& c) { return fmt::format("{} locked, {} not", c.locked, c.unlocked); };
    things.Add("GPIO lock counts", counts(diff.gpioLocks->before), counts(diff.gpioLocks->after));
  }
  if (diff.logo) {
    const auto side = [](const std::optional<LogoReport>& logo) { return logo ? LogoSummary(*logo) : std::string(Absent); };
    things.Add("boot logo", side(diff.logo->before), side(diff.logo->after));
  }
  // Each side is the full line of the boot report, so the parts that did not change are repeated
  // next to the one that did.
  for (const ValueDifference<RootPortReport>& port : diff.rootPorts)
    things.Add(fmt::format("root port {}", port.before.port), RootPortLine(port.before), RootPortLine(port.after));
  for (const auto& entry : diff.pciInterrupts) {
    const PciInterruptEntryReport& e = entry.before ? *entry.before : *entry.after;
    AddEntry(things, fmt::format("PCI interrupt {}.{}", e.device, e.function), entry,
             [](const PciInterruptEntryReport& r) { return PciInterruptEntryText(r); });
  }
  AddHda(things, diff.hda);
  for (const auto& entry : diff.subsystemIds) {
    const SubsystemIdReport& id = entry.before ? *entry.before : *entry.after;
    AddEntry(things, "subsystem ID " + id.function, entry, [](const SubsystemIdReport& r) { return SubsystemIdText(r); });
  }
  if (diff.microcodePatch)
    things.Add("microcode patch", DescribeMicrocodePatch(diff.microcodePatch->before),
               DescribeMicrocodePatch(diff.microcodePatch->after));
  if (diff.cpuPowerInfo)
    things.Add("CpuPowerInfoHob", DescribeCpuPowerInfo(diff.cpuPowerInfo->before),
               DescribeCpuPowerInfo(diff.cpuPowerInfo->after));
  AddBootServices(things, diff);
  for (const SectionFieldDifference& field : diff.sectionFields)
    things.Add(field.path, JsonLeafText(field.before), JsonLeafText(field.after));
  if (diff.timeUs)
    things.Add("virtual time", fmt::format("{} us", diff.timeUs->before), fmt::format("{} us", diff.timeUs->after));
  return things.Take();
}

// Returns the reason of the first table entry whose path matches the pointer, or an empty view
// when none does. Table order therefore decides which reason is given if several match.
std::string_view SweepLeftOutReason(std::string_view pointer) {
  for (const SweepLeftOut& value : SweepLeavesOut) {
    // "*" stands for one step of the pointer: an item's index.
    std::string_view pattern = value.path, rest = pointer;
    bool matches = true;
    while (matches && !pattern.empty()) {
      // The search starts at 1 to skip the step's own leading slash, so each step keeps its slash:
      // "/a/3/b" is taken as "/a", "/3" and "/b". On the last step find gives npos, and substr
      // then takes all that is left.
      const size_t patternStep = pattern.find('/', 1), restStep = rest.find('/', 1);
      const std::string_view want = pattern.substr(0, patternStep), have = rest.substr(0, restStep);
      matches = want == "/*" ? have.size() > 1 : want == have;
      pattern = patternStep == std::string_view::npos ? std::string_view() : pattern.substr(patternStep);
      rest = restStep == std::string_view::npos ? std::string_view() : rest.substr(restStep);
    }
    if (matches) return value.why;
  }
  return {};
}

// The match is on the exact name, so the texts in SummedThings must stay equal to those passed to
// Add for the time, debug lines, POST codes and guest errors; renaming one alone makes this return
// false for it.
bool IsSummedThing(std::string_view thing) {
  return std::find(SummedThings.begin(), SummedThings.end(), thing) != SummedThings.end();
}

}  // namespace platform
