#include "platform/report/diff/report_diff.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/report/model/board_step_writes.h"
#include "platform/report/model/policy_fields.h"
#include "platform/report/model/policy_fill.h"
#include "platform/report/model/policy_sources.h"
#include "platform/report/diff/section_fields_diff.h"

namespace platform {
namespace {

// Lists longer than this (in compared cells, after the shared head and tail are set aside) are
// not searched for shared items in their middle: every middle item is then removed or added,
// paired by key where it can be. Keeps a diff of two very different boots quick and small.
constexpr size_t MaxComparedCells = size_t{1} << 22;

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) { return std::memcmp(&a, &b, sizeof(EFI_GUID)) == 0; }

bool SameOptionalGuid(const std::optional<EFI_GUID>& a, const std::optional<EFI_GUID>& b) {
  return a.has_value() == b.has_value() && (!a || SameGuid(*a, *b));
}

// ---- Item identity and equality ----
// A module function is the same function wherever a build placed it.
bool SameBytes(const std::vector<uint8_t>& a, const std::vector<CodeReference>& aCode, const std::vector<uint8_t>& b,
               const std::vector<CodeReference>& bCode) {
  if (a == b) return true;
  if (aCode.empty() || a.size() != b.size()) return false;
  std::vector<uint8_t> aCleared = a, bCleared = b;
  ClearSharedCodeReferences(aCleared, aCode, bCleared, bCode);
  return aCleared == bCleared;
}

// A module function a block's dword names, known by the dword's place: alike whatever image offset
// a build gave the function.
bool Same(const CodeReference& a, const CodeReference& b) { return a.offset == b.offset && a.symbol == b.symbol; }

// The module functions named at the same places.
bool SameFunctions(const std::vector<CodeReference>& a, const std::vector<CodeReference>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const CodeReference& x, const CodeReference& y) { return Same(x, y); });
}

bool Same(const HobReport& a, const HobReport& b) {
  return a.type == b.type && a.length == b.length && SameOptionalGuid(a.guid, b.guid) && a.name == b.name &&
         SameFunctions(a.codeReferences, b.codeReferences) && SameBytes(a.data, a.codeReferences, b.data, b.codeReferences);
}
bool SameKey(const HobReport& a, const HobReport& b) { return a.type == b.type && SameOptionalGuid(a.guid, b.guid); }

bool Same(const PpiReport& a, const PpiReport& b) { return SameGuid(a.guid, b.guid) && a.name == b.name; }
bool SameKey(const PpiReport& a, const PpiReport& b) { return SameGuid(a.guid, b.guid); }

bool Same(const NotificationReport& a, const NotificationReport& b) {
  return SameGuid(a.guid, b.guid) && a.name == b.name && a.flags == b.flags && a.callback == b.callback;
}
bool SameKey(const NotificationReport& a, const NotificationReport& b) { return SameGuid(a.guid, b.guid); }

bool Same(const PcdWriteReport& a, const PcdWriteReport& b) {
  return a.token == b.token && a.value == b.value && a.bytes == b.bytes && SameOptionalGuid(a.tokenSpace, b.tokenSpace);
}
bool SameKey(const PcdWriteReport& a, const PcdWriteReport& b) {
  return a.token == b.token && SameOptionalGuid(a.tokenSpace, b.tokenSpace);
}

bool Same(const MsrWriteReport& a, const MsrWriteReport& b) { return a.index == b.index && a.value == b.value; }
bool SameKey(const MsrWriteReport& a, const MsrWriteReport& b) { return a.index == b.index; }

bool Same(const CallbackStatusReport& a, const CallbackStatusReport& b) {
  return a.callback == b.callback && a.status == b.status;
}
bool SameKey(const CallbackStatusReport& a, const CallbackStatusReport& b) { return a.callback == b.callback; }

// A cut record is known by its kind and what it is: other counts make it Changed.
bool Same(const ReportWarning& a, const ReportWarning& b) { return a == b; }
bool SameKey(const ReportWarning& a, const ReportWarning& b) { return a.kind == b.kind && a.what == b.what; }

bool SameCode(const std::optional<CodeReference>& a, const std::optional<CodeReference>& b) {
  return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}
// A field that names a module function holds where a build placed that function: two builds that
// name the same function in it are alike, as the blocks' dwords are compared by name.
bool Same(const PolicyChangeReport& a, const PolicyChangeReport& b) {
  const bool sameValue = (a.code && b.code) || a.after == b.after;
  return a.table == b.table && a.block == b.block && a.offset == b.offset && a.width == b.width && a.before == b.before &&
         sameValue && a.sources == b.sources && SameCode(a.code, b.code) && a.boardStep == b.boardStep;
}
bool SameKey(const PolicyChangeReport& a, const PolicyChangeReport& b) {
  return a.table == b.table && a.block == b.block && a.offset == b.offset && a.width == b.width;
}

// A module function a block names is known by its dword's place.
bool SameKey(const CodeReference& a, const CodeReference& b) { return a.offset == b.offset; }

// Plain values have no identity beyond their value: they are never Changed.
bool Same(uint32_t a, uint32_t b) { return a == b; }
bool SameKey(uint32_t, uint32_t) { return false; }
bool Same(const std::string& a, const std::string& b) { return a == b; }
bool SameKey(const std::string&, const std::string&) { return false; }

bool Same(const GpioPadReport& a, const GpioPadReport& b) { return a == b; }
bool SameKey(const GpioPadReport& a, const GpioPadReport& b) { return a.group == b.group && a.pad == b.pad; }
bool Same(const GpioLockCounts& a, const GpioLockCounts& b) { return a == b; }
bool Same(const PciInterruptEntryReport& a, const PciInterruptEntryReport& b) { return a == b; }
bool SameKey(const PciInterruptEntryReport& a, const PciInterruptEntryReport& b) {
  return a.device == b.device && a.function == b.function;
}

bool Same(const SubsystemIdReport& a, const SubsystemIdReport& b) { return a == b; }
bool SameKey(const SubsystemIdReport& a, const SubsystemIdReport& b) { return a.function == b.function; }

bool Same(const ExtractionHandlerReport& a, const ExtractionHandlerReport& b) {
  return SameGuid(a.guid, b.guid) && a.guidName == b.guidName && a.decode == b.decode && a.getInfo == b.getInfo;
}
bool SameKey(const ExtractionHandlerReport& a, const ExtractionHandlerReport& b) { return SameGuid(a.guid, b.guid); }
bool Same(const ExtractionCallReport& a, const ExtractionCallReport& b) {
  return SameGuid(a.file, b.file) && a.fileName == b.fileName && SameGuid(a.section, b.section) &&
         a.sectionName == b.sectionName && a.largeHeader == b.largeHeader &&
         a.inputSize == b.inputSize && a.handlerFound == b.handlerFound && a.getInfo == b.getInfo &&
         a.getInfoStatus == b.getInfoStatus && a.outputSize == b.outputSize && a.scratchSize == b.scratchSize &&
         a.attributes == b.attributes && a.decode == b.decode && a.decodeCalled == b.decodeCalled &&
         a.decodeStatus == b.decodeStatus && a.status == b.status;
}
bool SameKey(const ExtractionCallReport& a, const ExtractionCallReport& b) {
  return SameGuid(a.file, b.file) && SameGuid(a.section, b.section);
}

bool Same(const EcServiceCall& a, const EcServiceCall& b) {
  return a.call == b.call && a.status == b.status && a.result == b.result;
}
bool SameKey(const EcServiceCall& a, const EcServiceCall& b) { return a.call == b.call; }

// The module copies each region into pages of its own: a copy is known by where it lies.
bool Same(const CrashLogEntryReport& a, const CrashLogEntryReport& b) { return a == b; }
bool SameKey(const CrashLogEntryReport& a, const CrashLogEntryReport& b) { return a.address == b.address; }

std::optional<EcDigestReport> EcDigest(const EcServiceReport& report) {
  if (!report.blockFound) return std::nullopt;
  return EcDigestReport{report.digest, report.tableLength, report.tableDigest, report.check};
}

bool Same(const HookReport& a, const HookReport& b) {
  return a.called == b.called && (!a.called || (a.status == b.status && a.value == b.value));
}

// ---- Lists ----
// Index pairs of the items both lists share, in order: the longest common subsequence.
template <typename Item>
std::vector<std::pair<size_t, size_t>> SharedItems(const std::vector<Item>& before, const std::vector<Item>& after) {
  size_t head = 0;
  while (head < before.size() && head < after.size() && Same(before[head], after[head])) ++head;
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         Same(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
    ++tail;

  std::vector<std::pair<size_t, size_t>> shared;
  for (size_t i = 0; i < head; ++i) shared.emplace_back(i, i);

  const size_t rows = before.size() - head - tail;
  const size_t columns = after.size() - head - tail;
  if (rows != 0 && columns != 0 && (rows + 1) * (columns + 1) <= MaxComparedCells) {
    // length[i][j]: shared items of before[head+i..] and after[head+j..] in the middle part.
    std::vector<uint32_t> length((rows + 1) * (columns + 1), 0);
    const auto at = [columns](size_t i, size_t j) { return i * (columns + 1) + j; };
    for (size_t i = rows; i-- > 0;)
      for (size_t j = columns; j-- > 0;)
        length[at(i, j)] = Same(before[head + i], after[head + j]) ? length[at(i + 1, j + 1)] + 1
                                                                    : std::max(length[at(i + 1, j)], length[at(i, j + 1)]);
    size_t i = 0, j = 0;
    while (i < rows && j < columns) {
      if (Same(before[head + i], after[head + j])) {
        shared.emplace_back(head + i++, head + j++);
      } else if (length[at(i + 1, j)] >= length[at(i, j + 1)]) {
        ++i;
      } else {
        ++j;
      }
    }
  }

  for (size_t k = 0; k < tail; ++k) shared.emplace_back(before.size() - tail + k, after.size() - tail + k);
  return shared;
}

// The items between two shared ones: a removed item and an added item with the same key become
// one Changed entry, at the removed item's place; unpaired added items follow.
template <typename Item>
void AddGap(const std::vector<Item>& before, size_t beforeBegin, size_t beforeEnd, const std::vector<Item>& after,
            size_t afterBegin, size_t afterEnd, std::vector<ListDifference<Item>>& out) {
  std::vector<bool> paired(afterEnd - afterBegin, false);
  for (size_t i = beforeBegin; i < beforeEnd; ++i) {
    size_t match = afterEnd;
    for (size_t j = afterBegin; j < afterEnd && match == afterEnd; ++j)
      if (!paired[j - afterBegin] && SameKey(before[i], after[j])) match = j;
    if (match != afterEnd) {
      paired[match - afterBegin] = true;
      out.push_back({DiffChange::Changed, before[i], after[match]});
    } else {
      out.push_back({DiffChange::Removed, before[i], std::nullopt});
    }
  }
  for (size_t j = afterBegin; j < afterEnd; ++j)
    if (!paired[j - afterBegin]) out.push_back({DiffChange::Added, std::nullopt, after[j]});
}

template <typename Item>
std::vector<ListDifference<Item>> DiffLists(const std::vector<Item>& before, const std::vector<Item>& after) {
  std::vector<ListDifference<Item>> out;
  if (before.size() == after.size() && std::equal(before.begin(), before.end(), after.begin(),
                                                  [](const Item& a, const Item& b) { return Same(a, b); }))
    return out;
  size_t i = 0, j = 0;
  for (const auto& [sharedBefore, sharedAfter] : SharedItems(before, after)) {
    AddGap(before, i, sharedBefore, after, j, sharedAfter, out);
    i = sharedBefore + 1;
    j = sharedAfter + 1;
  }
  AddGap(before, i, before.size(), after, j, after.size(), out);
  return out;
}

// ---- Statuses ----
std::vector<CallbackStatusReport> Statuses(const BootReport& report) {
  std::vector<CallbackStatusReport> statuses;
  if (report.entryStatus) statuses.push_back({"entry", *report.entryStatus});
  statuses.insert(statuses.end(), report.callbacks.begin(), report.callbacks.end());
  return statuses;
}

// ---- Policy blocks ----
// hint: where the block is when both tables list their blocks in the same order, as they do when
// the same silicon code made both.
const PolicyBlockReport* FindByName(const std::vector<PolicyBlockReport>& blocks, const PolicyBlockReport& wanted,
                                    size_t hint) {
  if (hint < blocks.size() && blocks[hint].name == wanted.name && SameGuid(blocks[hint].guid, wanted.guid))
    return &blocks[hint];
  for (const PolicyBlockReport& block : blocks)
    if (block.name == wanted.name && SameGuid(block.guid, wanted.guid)) return &block;
  return nullptr;
}

void DiffTable(PolicyStage stage, const std::vector<PolicyBlockReport>& before,
               const std::vector<PolicyBlockReport>& after, std::vector<PolicyBlockDifference>& out) {
  for (size_t i = 0; i < before.size(); ++i) {
    const PolicyBlockReport& block = before[i];
    const PolicyBlockReport* const other = FindByName(after, block, i);
    if (other == nullptr) {
      out.push_back({stage, block.name, block.guid, DiffChange::Removed, block.bytes.size(), 0, {}, {}});
      continue;
    }
    // Most blocks come out of two boots alike; a sweep compares thousands of boots, so the byte
    // comparison settles those before the field rule's work.
    const bool sameFunctions = SameFunctions(block.codeReferences, other->codeReferences);
    if (block.bytes == other->bytes && sameFunctions) continue;
    std::vector<uint8_t> compared = block.bytes, otherCompared = other->bytes;
    ClearSharedCodeReferences(compared, block.codeReferences, otherCompared, other->codeReferences);
    PolicyBlockDifference difference{stage, block.name, block.guid, DiffChange::Changed, block.bytes.size(),
                                     other->bytes.size(), {}, {}};
    for (const PolicyField& field : ChangedFields(compared, otherCompared, BlockFieldLayout(block.guid))) {
      BlockFieldDifference changed{field.offset, field.width, FieldValue(block.bytes, field.offset, field.width),
                                   FieldValue(other->bytes, field.offset, field.width),
                                   PolicyFieldSources(stage, block.guid, field.offset, field.width)};
      if (!changed.sources.empty()) changed.boardStep = BoardStepOverwriteOf(stage, block.guid, field.offset, field.width);
      changed.beforeFill = PolicyFillMask(block.guid, field.offset, field.width, changed.before);
      changed.afterFill = PolicyFillMask(other->guid, field.offset, field.width, changed.after);
      difference.fields.push_back(std::move(changed));
    }
    if (!sameFunctions) difference.functions = DiffLists(block.codeReferences, other->codeReferences);
    if (!difference.fields.empty() || !difference.functions.empty() || difference.sizeBefore != difference.sizeAfter)
      out.push_back(std::move(difference));
  }
  for (size_t i = 0; i < after.size(); ++i)
    if (const PolicyBlockReport& block = after[i]; FindByName(before, block, i) == nullptr)
      out.push_back({stage, block.name, block.guid, DiffChange::Added, 0, block.bytes.size(), {}, {}});
}

// Whether a field difference of the blocks covers any byte of the change's field, or the block is
// only in one boot or changed its size: then the block comparison already shows the change.
bool BlocksShow(const std::vector<PolicyBlockDifference>& blocks, const PolicyChangeReport& change) {
  for (const PolicyBlockDifference& block : blocks) {
    if (block.table != change.table || block.block != change.block) continue;
    if (block.change != DiffChange::Changed || block.sizeBefore != block.sizeAfter) return true;
    for (const BlockFieldDifference& field : block.fields)
      if (field.offset < change.offset + change.width && change.offset < field.offset + field.width) return true;
  }
  return false;
}

// The changes against the silicon defaults that the block fields do not account for. A change
// that only one boot lists, or whose value (or the function it names) moved, is the block field's
// difference; what the bytes cannot show (the default, the sources, the board step's note) is not.
std::vector<ListDifference<PolicyChangeReport>> DiffPolicyChanges(const PolicyReport& base, const PolicyReport& other,
                                                                  const std::vector<PolicyBlockDifference>& blocks) {
  std::vector<ListDifference<PolicyChangeReport>> out;
  for (ListDifference<PolicyChangeReport>& entry : DiffLists(base.changes, other.changes)) {
    const PolicyChangeReport& change = entry.before ? *entry.before : *entry.after;
    if (BlocksShow(blocks, change)) {
      if (entry.change != DiffChange::Changed) continue;
      PolicyChangeReport valueAsBefore = *entry.after;
      valueAsBefore.after = entry.before->after;
      valueAsBefore.code = entry.before->code;
      if (Same(*entry.before, valueAsBefore)) continue;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

// Where the block's list and each table lie, then what HdaComparisonLines gives.
std::vector<std::string> HdaLines(const HdaReport& report) {
  std::vector<std::string> lines;
  if (!report.blockFound) return lines;
  lines.push_back(fmt::format("verb table array at 0x{:08X}", report.arrayAddress));
  for (size_t i = 0; i < report.tables.size(); ++i) lines.push_back(fmt::format("table {} at 0x{:08X}", i, report.tables[i].address));
  const std::vector<std::string> content = HdaComparisonLines(report);
  lines.insert(lines.end(), content.begin(), content.end());
  return lines;
}

template <typename Value>
std::optional<ValueDifference<Value>> DiffValues(const Value& before, const Value& after) {
  if (Same(before, after)) return std::nullopt;
  return ValueDifference<Value>{before, after};
}

template <typename Number>
std::optional<ValueDifference<Number>> DiffNumbers(Number before, Number after) {
  if (before == after) return std::nullopt;
  return ValueDifference<Number>{before, after};
}

}  // namespace

std::string_view NotComparedReason(std::string_view pointer) {
  for (const NotComparedValue& value : NotComparedValues) {
    if (value.path.starts_with("*")) {
      if (pointer.ends_with(value.path.substr(1)) || pointer.find(std::string(value.path.substr(1)) + "/") != std::string_view::npos)
        return value.why;
    } else if (pointer == value.path || (pointer.starts_with(value.path) && pointer[value.path.size()] == '/')) {
      return value.why;
    }
  }
  return {};
}

const char* DiffChangeName(DiffChange change) {
  switch (change) {
    case DiffChange::Removed: return "removed";
    case DiffChange::Added: return "added";
    case DiffChange::Changed: return "changed";
  }
  return "?";
}

namespace {

bool SameItem(const SecurityItemReport& a, const SecurityItemReport& b) {
  if (a.title != b.title || a.verdict != b.verdict || a.reason != b.reason || a.deciding.size() != b.deciding.size())
    return false;
  for (size_t i = 0; i < a.deciding.size(); ++i)
    if (a.deciding[i].name != b.deciding[i].name || a.deciding[i].value != b.deciding[i].value) return false;
  return true;
}

// The nth item of that key: a summary lists each key once, but a saved one may not.
const SecurityItemReport* ItemOf(const SecurityReport& report, const std::string& key, size_t nth) {
  for (const SecurityItemReport& item : report.items)
    if (item.key == key && nth-- == 0) return &item;
  return nullptr;
}

size_t EarlierOfKey(const SecurityReport& report, size_t index) {
  return static_cast<size_t>(std::count_if(report.items.begin(), report.items.begin() + static_cast<ptrdiff_t>(index),
                                           [&](const SecurityItemReport& item) { return item.key == report.items[index].key; }));
}

std::optional<std::string> ValueNamed(const SecurityItemReport& item, const std::string& name) {
  for (const SecurityValueReport& value : item.deciding)
    if (value.name == name) return value.value;
  return std::nullopt;
}

std::vector<SecurityValueDifference> DiffDecidingValues(const SecurityItemReport& before, const SecurityItemReport& after) {
  std::vector<SecurityValueDifference> values;
  for (const SecurityValueReport& value : before.deciding)
    if (const std::optional<std::string> now = ValueNamed(after, value.name); now != value.value)
      values.push_back({value.name, value.value, now});
  for (const SecurityValueReport& value : after.deciding)
    if (!ValueNamed(before, value.name)) values.push_back({value.name, std::nullopt, value.value});
  return values;
}

std::vector<SecurityItemDifference> DiffSecurity(const SecurityReport& base, const SecurityReport& other) {
  std::vector<SecurityItemDifference> differences;
  const auto compare = [&](const std::string& key, size_t nth) {
    const SecurityItemReport* before = ItemOf(base, key, nth);
    const SecurityItemReport* after = ItemOf(other, key, nth);
    if (before != nullptr && after != nullptr && SameItem(*before, *after)) return;
    differences.push_back({key, before ? std::optional(*before) : std::nullopt, after ? std::optional(*after) : std::nullopt,
                           before && after ? DiffDecidingValues(*before, *after) : std::vector<SecurityValueDifference>{}});
  };
  for (size_t i = 0; i < base.items.size(); ++i) compare(base.items[i].key, EarlierOfKey(base, i));
  for (size_t i = 0; i < other.items.size(); ++i)
    if (const size_t nth = EarlierOfKey(other, i); ItemOf(base, other.items[i].key, nth) == nullptr)
      compare(other.items[i].key, nth);
  return differences;
}

}  // namespace

namespace {

using Comparison = void (*)(const BootReport& base, const BootReport& other, ReportDiff& diff);
using Difference = bool (*)(const ReportDiff& diff);

constexpr std::array<SectionPrinter<Comparison>, ReportSections.size()> Comparisons = {{
    {ReportSectionId::Inputs,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) { diff.inputs = {base.inputs, other.inputs}; }},
    {ReportSectionId::Warnings,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.warnings = DiffLists(base.warnings, other.warnings);
     }},
    {ReportSectionId::BootErrors,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.bootErrors = DiffLists(base.bootErrors, other.bootErrors);
     }},
    {ReportSectionId::Policy,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       for (const PolicyStage stage : {PolicyStage::PreMem, PolicyStage::PostMem})
         DiffTable(stage, base.policy.Table(stage), other.policy.Table(stage), diff.blocks);
       diff.policyChanges = DiffPolicyChanges(base.policy, other.policy, diff.blocks);
     }},
    {ReportSectionId::Statuses,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.statuses = DiffLists(Statuses(base), Statuses(other));
     }},
    {ReportSectionId::Hobs,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) { diff.hobs = DiffLists(base.hobs, other.hobs); }},
    {ReportSectionId::Ppis,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) { diff.ppis = DiffLists(base.ppis, other.ppis); }},
    {ReportSectionId::Notifications,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.notifications = DiffLists(base.notifications, other.notifications);
     }},
    {ReportSectionId::PcdWrites,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.pcdWrites = DiffLists(base.pcdWrites, other.pcdWrites);
     }},
    {ReportSectionId::MsrWrites,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.msrWrites = DiffLists(base.msrWrites, other.msrWrites);
     }},
    {ReportSectionId::Hook,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) { diff.hook = DiffValues(base.hook, other.hook); }},
    {ReportSectionId::PostCodes,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.postCodes = DiffLists(base.postCodes, other.postCodes);
     }},
    {ReportSectionId::DebugOutput,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.debugLines = DiffLists(base.debugLines, other.debugLines);
     }},
    {ReportSectionId::GuestErrors,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.guestErrors = DiffLists(base.guestErrors, other.guestErrors);
     }},
    {ReportSectionId::Boot,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.timeUs = DiffNumbers(base.timeUs, other.timeUs);
       diff.stackBytes = DiffNumbers(base.stackBytes, other.stackBytes);
     }},
    {ReportSectionId::CacheMap,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.cacheMap = DiffNumbers(base.cacheMap, other.cacheMap);
     }},
    {ReportSectionId::Lpc,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       for (unsigned i = 0; i < LpcReportedRegisters; ++i)
         if (LpcRegisterAt(base.lpc, i) != LpcRegisterAt(other.lpc, i))
           diff.lpc.push_back({i, LpcRegisterAt(base.lpc, i), LpcRegisterAt(other.lpc, i)});
     }},
    {ReportSectionId::FlashProtection,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       const auto range = [](const FlashProtectionReport& report, unsigned k) {
         return k < report.ranges.size() ? std::optional<FlashRangeReport>(report.ranges[k]) : std::nullopt;
       };
       const size_t records = std::max(base.flashProtection.ranges.size(), other.flashProtection.ranges.size());
       for (unsigned k = 0; k < std::max<size_t>(records, FlashRangeRecords); ++k)
         if (range(base.flashProtection, k) != range(other.flashProtection, k))
           diff.flashRanges.push_back({k, range(base.flashProtection, k), range(other.flashProtection, k)});
     }},
    {ReportSectionId::Gpio,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.gpioPads = DiffLists(base.gpio.pads, other.gpio.pads);
       diff.gpioLocks = DiffValues(base.gpio.counts, other.gpio.counts);
     }},
    {ReportSectionId::Logo,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) { diff.logo = DiffNumbers(base.logo, other.logo); }},
    {ReportSectionId::RootPorts,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       for (size_t i = 0; i < std::max(base.rootPorts.size(), other.rootPorts.size()); ++i) {
         RootPortReport missing;
         missing.port = static_cast<unsigned>(i);
         const RootPortReport before = i < base.rootPorts.size() ? base.rootPorts[i] : missing;
         const RootPortReport after = i < other.rootPorts.size() ? other.rootPorts[i] : missing;
         if (before != after) diff.rootPorts.push_back({before, after});
       }
     }},
    {ReportSectionId::PciInterrupts,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.pciInterrupts = DiffLists(base.pciInterrupts.entries, other.pciInterrupts.entries);
     }},
    {ReportSectionId::Hda,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       if (!(base.hda == other.hda)) diff.hda = DiffLists(HdaLines(base.hda), HdaLines(other.hda));
     }},
    {ReportSectionId::SubsystemIds,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.subsystemIds = DiffLists(base.subsystemIds, other.subsystemIds);
     }},
    {ReportSectionId::Microcode,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.microcodePatch = DiffNumbers(base.microcode.patch, other.microcode.patch);
       diff.cpuPowerInfo = DiffNumbers(base.microcode.powerInfoHob, other.microcode.powerInfoHob);
     }},
    {ReportSectionId::Security,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.security = DiffSecurity(base.security, other.security);
     }},
    {ReportSectionId::Extraction,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       const auto handlers = [](const std::optional<ExtractionReport>& report) {
         return report ? report->handlers : std::vector<ExtractionHandlerReport>{};
       };
       const auto calls = [](const std::optional<ExtractionReport>& report) {
         return report ? report->calls : std::vector<ExtractionCallReport>{};
       };
       diff.extractionHandlers = DiffLists(handlers(base.extraction), handlers(other.extraction));
       diff.extractionCalls = DiffLists(calls(base.extraction), calls(other.extraction));
     }},
    {ReportSectionId::EcService,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       diff.ecCalls = DiffLists(base.ecService.calls, other.ecService.calls);
       diff.ecDigest = DiffNumbers(EcDigest(base.ecService), EcDigest(other.ecService));
     }},
    {ReportSectionId::CrashLog,
     [](const BootReport& base, const BootReport& other, ReportDiff& diff) {
       const auto copies = [](const CrashLogReport& report) {
         return report.hob.value_or(std::vector<CrashLogEntryReport>{});
       };
       diff.crashLogHob = DiffNumbers(base.crashLog.hob.has_value(), other.crashLog.hob.has_value());
       diff.crashLogCopies = DiffLists(copies(base.crashLog), copies(other.crashLog));
     }},
    {ReportSectionId::Glance, nullptr, NotComparedGlance},
    {ReportSectionId::SecurityValues, nullptr, NotComparedSecurityValues},
    {ReportSectionId::Trace, nullptr, NotComparedTrace},
}};
static_assert(NamesEverySectionOnce(Comparisons), "the comparison compares every section of the report or says why not");

constexpr std::array<SectionPrinter<Difference>, ReportSections.size()> Differences = {{
    {ReportSectionId::Inputs, nullptr, "the inputs of both sides open the comparison: they are no difference of the boots"},
    {ReportSectionId::Warnings, [](const ReportDiff& diff) { return !diff.warnings.empty(); }},
    {ReportSectionId::BootErrors, [](const ReportDiff& diff) { return !diff.bootErrors.empty(); }},
    {ReportSectionId::Policy, [](const ReportDiff& diff) { return !diff.blocks.empty() || !diff.policyChanges.empty(); }},
    {ReportSectionId::Statuses, [](const ReportDiff& diff) { return !diff.statuses.empty(); }},
    {ReportSectionId::Hobs, [](const ReportDiff& diff) { return !diff.hobs.empty(); }},
    {ReportSectionId::Ppis, [](const ReportDiff& diff) { return !diff.ppis.empty(); }},
    {ReportSectionId::Notifications, [](const ReportDiff& diff) { return !diff.notifications.empty(); }},
    {ReportSectionId::PcdWrites, [](const ReportDiff& diff) { return !diff.pcdWrites.empty(); }},
    {ReportSectionId::MsrWrites, [](const ReportDiff& diff) { return !diff.msrWrites.empty(); }},
    {ReportSectionId::Hook, [](const ReportDiff& diff) { return diff.hook.has_value(); }},
    {ReportSectionId::PostCodes, [](const ReportDiff& diff) { return !diff.postCodes.empty(); }},
    {ReportSectionId::DebugOutput, [](const ReportDiff& diff) { return !diff.debugLines.empty(); }},
    {ReportSectionId::GuestErrors, [](const ReportDiff& diff) { return !diff.guestErrors.empty(); }},
    {ReportSectionId::Boot, [](const ReportDiff& diff) { return diff.timeUs || diff.stackBytes; }},
    {ReportSectionId::CacheMap, [](const ReportDiff& diff) { return diff.cacheMap.has_value(); }},
    {ReportSectionId::Lpc, [](const ReportDiff& diff) { return !diff.lpc.empty(); }},
    {ReportSectionId::FlashProtection, [](const ReportDiff& diff) { return !diff.flashRanges.empty(); }},
    {ReportSectionId::Gpio, [](const ReportDiff& diff) { return !diff.gpioPads.empty() || diff.gpioLocks; }},
    {ReportSectionId::Logo, [](const ReportDiff& diff) { return diff.logo.has_value(); }},
    {ReportSectionId::RootPorts, [](const ReportDiff& diff) { return !diff.rootPorts.empty(); }},
    {ReportSectionId::PciInterrupts, [](const ReportDiff& diff) { return !diff.pciInterrupts.empty(); }},
    {ReportSectionId::Hda, [](const ReportDiff& diff) { return !diff.hda.empty(); }},
    {ReportSectionId::SubsystemIds, [](const ReportDiff& diff) { return !diff.subsystemIds.empty(); }},
    {ReportSectionId::Microcode, [](const ReportDiff& diff) { return diff.microcodePatch || diff.cpuPowerInfo; }},
    {ReportSectionId::Security, [](const ReportDiff& diff) { return !diff.security.empty(); }},
    {ReportSectionId::Extraction,
     [](const ReportDiff& diff) { return !diff.extractionHandlers.empty() || !diff.extractionCalls.empty(); }},
    {ReportSectionId::EcService, [](const ReportDiff& diff) { return !diff.ecCalls.empty() || diff.ecDigest; }},
    {ReportSectionId::CrashLog, [](const ReportDiff& diff) { return diff.crashLogHob || !diff.crashLogCopies.empty(); }},
    {ReportSectionId::Glance, nullptr, NotComparedGlance},
    {ReportSectionId::SecurityValues, nullptr, NotComparedSecurityValues},
    {ReportSectionId::Trace, nullptr, NotComparedTrace},
}};
static_assert(NamesEverySectionOnce(Differences), "an empty comparison asks every compared section");

}  // namespace

bool ReportDiff::Empty() const {
  if (!sectionFields.empty()) return false;
  for (const SectionPrinter<Difference>& section : Differences)
    if (section.print != nullptr && section.print(*this)) return false;
  return true;
}

ReportDiff DiffReports(const BootReport& base, const BootReport& other) {
  ReportDiff diff;
  for (const SectionPrinter<Comparison>& section : Comparisons)
    if (section.print != nullptr) section.print(base, other, diff);
  diff.sectionFields = DiffSectionFields(base, other);
  return diff;
}

}  // namespace platform
