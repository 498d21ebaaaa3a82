// What differs between two boot reports: the base boot and another boot of the same board with
// some settings changed. Data first, printed by report_diff_text and report_diff_json.
//
// Lists (warnings, boot errors, HOBs, PPIs, notifications, PCD and MSR writes, statuses, POST
// codes, debug lines, guest errors, extraction handlers and calls, EC calls, crash-log copies, the
// policy changes no field accounts for) are compared in order: the longest run of items that both
// boots share stays out of the result, and between those shared items an item that only the base
// has is Removed and one that only the other has is Added. Where a removed and an added item are
// the same thing (a warning of the same kind and record, a HOB of the same type and GUID, the same
// PPI or notification GUID, PCD token, MSR index or callback, a handler of the same section GUID,
// a call to open the same section of the same file, an EC call of the same kind and byte, a copy
// at the same address), they are one Changed entry instead. Boot errors, POST codes, debug lines
// and guest errors are plain values: they are only ever removed or added. Items are alike when
// every value the report states of them is: names included.
//
// GPIO pads are compared like a list in group and pad order, a pad in both boots with other
// registers being Changed.
//
// Policy blocks are compared field by field with the field rule of policy_fields.h, so the diff
// and the report's changes against the silicon defaults name fields the same way.
//
// Sections with values the readable parts do not speak of (the EC service block's other fields,
// the GPIO table and unlock HOB, the extraction registry's count and announcement, the interrupt
// block's count) are compared leaf by leaf as the boot report's JSON writes them
// (section_fields_diff.h), so that every value a report states takes part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/model/boot_report.h"
#include "platform/report/model/report_sections.h"

namespace platform {

// Why a section of the report has no part in the comparison: every format of it says the same.
inline constexpr std::string_view NotComparedGlance = "the page's summary of sections compared on their own";
inline constexpr std::string_view NotComparedSecurityValues =
    "each item's deciding values are compared with the item, in the security section";
inline constexpr std::string_view NotComparedTrace = "the access trace is not compared";
inline constexpr std::string_view NotComparedInputs =
    "what made each report (program, module image, board, changes): shown beside the comparison, no difference of the boots";

// The values of a boot report that the comparison leaves out on purpose, each by its place in the
// report's JSON: a JSON pointer, or "*/key" for that key at any depth. Every other value the report
// states is a difference when it differs.
struct NotComparedValue {
  std::string_view path;
  std::string_view why;
};
inline constexpr std::array NotComparedValues = {
    NotComparedValue{"/schema", "the layout's version: a saved report of another is refused, not compared"},
    NotComparedValue{"/inputs", NotComparedInputs},
    NotComparedValue{"/trace", NotComparedTrace},
    // Two builds that behave alike may place a function elsewhere.
    NotComparedValue{"*/imageOffset", "where a build placed a module function: the function is compared by its name"},
    NotComparedValue{"/ecService/service", "the service routine's image offset: compared by its name, serviceName"},
};

// The reason the comparison leaves the value at this JSON pointer out, or empty when it compares it.
std::string_view NotComparedReason(std::string_view pointer);

enum class DiffChange : uint8_t { Removed, Added, Changed };

// "removed", "added", "changed".
const char* DiffChangeName(DiffChange change);

template <typename Item>
struct ListDifference {
  DiffChange change = DiffChange::Changed;
  std::optional<Item> before;  // Removed and Changed
  std::optional<Item> after;   // Added and Changed
};

template <typename Value>
struct ValueDifference {
  Value before{};
  Value after{};
};

struct BlockFieldDifference {
  uint32_t offset = 0;
  uint8_t width = 1;
  uint32_t before = 0;
  uint32_t after = 0;
  std::vector<PolicySourceReport> sources;  // as PolicyChangeReport::sources
  BoardStepOverwrite boardStep = BoardStepOverwrite::None;  // as PolicyChangeReport::boardStep
  // Bit i: byte i of the value still holds the silicon default's fill (PolicyFillMask), on each side.
  uint8_t beforeFill = 0;
  uint8_t afterFill = 0;
};

struct PolicyBlockDifference {
  PolicyStage table = PolicyStage::PostMem;
  std::string block;
  EFI_GUID guid{};
  // Removed or Added: the block is in one boot's table only. Changed: fields or size differ.
  DiffChange change = DiffChange::Changed;
  size_t sizeBefore = 0;  // 0 for a boot that lacks the block
  size_t sizeAfter = 0;
  std::vector<BlockFieldDifference> fields;  // by offset, over the bytes both boots have
  // The module functions the block's dwords name, where the boots name others (by the dword's
  // offset; a function is the same wherever a build placed it).
  std::vector<ListDifference<CodeReference>> functions;
};

// A decode register of the LPC bridge, or its copy, that differs between the boots.
struct LpcRegisterDifference {
  unsigned index = 0;  // LpcRegisterNameAt
  LpcRegisterReport before;
  LpcRegisterReport after;
};

// A range record of PchFlashProtectBlock that differs between the boots; none for a boot whose
// table lacks the block.
struct FlashRangeDifference {
  unsigned index = 0;
  std::optional<FlashRangeReport> before;
  std::optional<FlashRangeReport> after;
};

// A deciding value of a security item that differs, by its name: before or after is none where
// that boot's item does not name the value.
struct SecurityValueDifference {
  std::string name;
  std::optional<std::string> before;
  std::optional<std::string> after;
};

// A security item whose verdict, reason or deciding values differ, by key; none for a boot whose
// summary lacks the key.
struct SecurityItemDifference {
  std::string key;
  std::optional<SecurityItemReport> before;
  std::optional<SecurityItemReport> after;
  // For an item in both boots: the base's values in its order, then those only the other names.
  std::vector<SecurityValueDifference> values;
};

// What the digest check of EcServiceBlock rests on and found: the block's digest, the table's
// length and the SHA-256 of the table computed apart from the module.
struct EcDigestReport {
  std::vector<uint8_t> digest;
  std::optional<uint32_t> tableLength;
  std::vector<uint8_t> tableDigest;
  EcDigestCheck check = EcDigestCheck::NoTable;
  bool operator==(const EcDigestReport&) const = default;
};

// A leaf of a section's JSON (as the boot report writes it) that differs, in a key the section's
// readable comparison does not speak of (section_fields_diff.h).
struct SectionFieldDifference {
  ReportSectionId section = ReportSectionId::Inputs;
  std::string path;  // from the report's top: "ecService.markers[0]", "gpio.unlockHob[1].configUnlock"
  nlohmann::ordered_json before;  // null on a side that lacks the leaf
  nlohmann::ordered_json after;
};

struct ReportDiff {
  // The records a capacity cut short, a record of the same kind and record with other counts being Changed.
  std::vector<ListDifference<ReportWarning>> warnings;
  // What each report was made from; never a difference of the boots themselves.
  ValueDifference<ReportInputs> inputs;
  std::vector<ListDifference<std::string>> bootErrors;
  std::vector<PolicyBlockDifference> blocks;  // pre-memory table first, each in the base's table order
  // The report's changes against the silicon defaults that the blocks' fields above do not account
  // for: a default, a source or the board step's note that differs, or a change one boot lists at
  // bytes both blocks hold alike. A change of the same table, block, offset and width is Changed.
  std::vector<ListDifference<PolicyChangeReport>> policyChanges;
  std::vector<ListDifference<CallbackStatusReport>> statuses;  // the entry point as "entry", then the callbacks
  std::vector<ListDifference<HobReport>> hobs;
  std::vector<ListDifference<PpiReport>> ppis;
  std::vector<ListDifference<NotificationReport>> notifications;
  std::vector<ListDifference<PcdWriteReport>> pcdWrites;
  std::vector<ListDifference<MsrWriteReport>> msrWrites;
  std::optional<ValueDifference<HookReport>> hook;
  std::vector<ListDifference<uint32_t>> postCodes;
  std::vector<ListDifference<std::string>> debugLines;
  std::vector<ListDifference<std::string>> guestErrors;
  std::optional<ValueDifference<uint64_t>> timeUs;
  // The whole effective memory-type map of each boot, when they differ anywhere.
  std::optional<ValueDifference<std::vector<CacheMapRange>>> cacheMap;
  std::optional<ValueDifference<uint32_t>> stackBytes;
  std::vector<LpcRegisterDifference> lpc;  // in report order
  std::vector<FlashRangeDifference> flashRanges;  // by record
  // Pads that differ from power-on in either boot, paired by group and pad; the lock counts.
  std::vector<ListDifference<GpioPadReport>> gpioPads;
  std::optional<ValueDifference<GpioLockCounts>> gpioLocks;
  // The logo as the block shows it (absent without SaGraphicsBlock), with its pixels.
  std::optional<ValueDifference<std::optional<LogoReport>>> logo;
  // Root ports whose presence, place, link, flag or checks differ, in port order.
  std::vector<ValueDifference<RootPortReport>> rootPorts;
  // PchInterruptBlock's entries in block order, an entry of the same device and function with
  // another pin or line being Changed.
  std::vector<ListDifference<PciInterruptEntryReport>> pciInterrupts;
  // The verb tables as lines: where the array and each table lie, then header, pin configuration
  // and verb lines (HdaComparisonLines).
  std::vector<ListDifference<std::string>> hda;
  // Subsystem registers written, paired by function.
  std::vector<ListDifference<SubsystemIdReport>> subsystemIds;
  // The recorded microcode patch and CpuPowerInfoHob, each when it differs.
  std::optional<ValueDifference<std::optional<MicrocodePatchReport>>> microcodePatch;
  std::optional<ValueDifference<std::optional<CpuPowerInfoReport>>> cpuPowerInfo;
  // In the base's order of keys, then keys only the other boot has.
  std::vector<SecurityItemDifference> security;
  // The registry's handlers in registry order, and the sections the PEI core opened with them in
  // the order it opened them; a boot without a registry has neither.
  std::vector<ListDifference<ExtractionHandlerReport>> extractionHandlers;
  std::vector<ListDifference<ExtractionCallReport>> extractionCalls;
  // The silicon code's calls of the EC service routine, and the digest check (none for a boot
  // without EcServiceBlock) when it differs.
  std::vector<ListDifference<EcServiceCall>> ecCalls;
  std::optional<ValueDifference<std::optional<EcDigestReport>>> ecDigest;
  // Whether the module made the crash-log HOB, when the boots differ in it; the copies it names.
  std::optional<ValueDifference<bool>> crashLogHob;
  std::vector<ListDifference<CrashLogEntryReport>> crashLogCopies;
  // The leaves of the keys no readable part above speaks of, in the order of ReportSections.
  std::vector<SectionFieldDifference> sectionFields;

  bool Empty() const;
};

// What other has that base has not, and the reverse. Not compared: what made each report (its
// inputs, shown beside the comparison), the access trace, and where a build placed a module
// function (an image offset: a function is compared by its name).
ReportDiff DiffReports(const BootReport& base, const BootReport& other);

}  // namespace platform
