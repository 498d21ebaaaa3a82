#include "platform/report/json/logo_json.h"
#include "platform/report/json/microcode_json.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/diff_summary_json.h"
#include "platform/report/diff/diff_item_json.h"

#include "platform/report/json/cache_map_json.h"
#include "platform/report/json/code_reference_json.h"
#include "platform/report/json/flash_protection_json.h"
#include "platform/report/json/lpc_json.h"
#include "platform/report/json/root_port_json.h"
#include "platform/report/json/pci_interrupt_json.h"
#include "platform/report/json/policy_json.h"
#include "platform/report/json/subsystem_id_json.h"
#include "platform/report/json/gpio_json.h"
#include "platform/report/text/report_format.h"
#include "platform/report/json/security_json.h"
#include "platform/report/json/inputs_json.h"
#include "platform/report/json/boot_items_json.h"
#include "platform/report/json/crash_log_json.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/report/json/extraction_json.h"
#include "platform/text/hex_text.h"

#include <fmt/format.h>

#include <array>
#include <type_traits>

namespace platform {
namespace {

using json = nlohmann::ordered_json;

json ToJson(const auto& item) { return DiffItemToJson(item); }

template <typename Item>
json ListToJson(const std::vector<ListDifference<Item>>& entries) {
  json out = json::array();
  for (const ListDifference<Item>& entry : entries) {
    json item{{"change", DiffChangeName(entry.change)}};
    // A status is named by its callback, which both sides share.
    if constexpr (std::is_same_v<Item, CallbackStatusReport>)
      item["callback"] = entry.before ? entry.before->callback : entry.after->callback;
    item["before"] = entry.before ? ToJson(*entry.before) : json(nullptr);
    item["after"] = entry.after ? ToJson(*entry.after) : json(nullptr);
    out.push_back(item);
  }
  return out;
}

template <typename Value>
json ValueToJson(const std::optional<ValueDifference<Value>>& difference) {
  if (!difference) return nullptr;
  return {{"before", ToJson(difference->before)}, {"after", ToJson(difference->after)}};
}

json NumberToJson(const auto& difference) {
  if (!difference) return nullptr;
  return {{"before", difference->before}, {"after", difference->after}};
}

json BlocksToJson(const std::vector<PolicyBlockDifference>& blocks) {
  json out = json::array();
  for (const PolicyBlockDifference& block : blocks) {
    json entry{{"table", PolicyTableKey(block.table)},
               {"block", block.block},
               {"guid", GuidText(block.guid)},
               {"change", DiffChangeName(block.change)}};
    // null when both sides have the block at one size.
    entry["size"] = nullptr;
    if (block.change != DiffChange::Changed || block.sizeBefore != block.sizeAfter)
      entry["size"] = {{"before", block.change == DiffChange::Added ? json(nullptr) : json(block.sizeBefore)},
                       {"after", block.change == DiffChange::Removed ? json(nullptr) : json(block.sizeAfter)}};
    json fields = json::array();
    for (const BlockFieldDifference& field : block.fields) {
      json entry{{"offset", FixedHex(field.offset, 4)},
                 {"width", field.width},
                 {"before", FixedHex(field.before, 2 * field.width)},
                 {"after", FixedHex(field.after, 2 * field.width)},
                 {"sources", PolicySourcesToJson(field.sources)}};
      if (const char* key = BoardStepKey(field.boardStep)) entry["boardStep"] = key;
      fields.push_back(entry);
    }
    entry["fields"] = fields;
    json functions = json::array();
    for (const ListDifference<CodeReference>& function : block.functions)
      functions.push_back({{"change", DiffChangeName(function.change)},
                           {"before", function.before ? CodeReferenceToJson(*function.before) : json(nullptr)},
                           {"after", function.after ? CodeReferenceToJson(*function.after) : json(nullptr)}});
    entry["functions"] = functions;
    out.push_back(entry);
  }
  return out;
}

using DiffJsonPrinter = void (*)(const ReportDiff& diff, json& out);

constexpr std::array<SectionPrinter<DiffJsonPrinter>, ReportSections.size()> DiffJsonSections = {{
    {ReportSectionId::Inputs, nullptr, NotComparedInputs},
    {ReportSectionId::Warnings, [](const ReportDiff& diff, json& out) { out["warnings"] = ListToJson(diff.warnings); }},
    {ReportSectionId::BootErrors, [](const ReportDiff& diff, json& out) { out["bootErrors"] = ListToJson(diff.bootErrors); }},
    {ReportSectionId::Policy,
     [](const ReportDiff& diff, json& out) {
       out["policy"] = BlocksToJson(diff.blocks);
       out["policyChanges"] = ListToJson(diff.policyChanges);
     }},
    {ReportSectionId::Statuses, [](const ReportDiff& diff, json& out) { out["status"] = ListToJson(diff.statuses); }},
    {ReportSectionId::Security,
     [](const ReportDiff& diff, json& out) {
       json security = json::array();
       for (const SecurityItemDifference& item : diff.security) {
         json values = json::array();
         const auto side = [](const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); };
         for (const SecurityValueDifference& value : item.values)
           values.push_back({{"name", value.name}, {"before", side(value.before)}, {"after", side(value.after)}});
         security.push_back({{"key", item.key},
                             {"before", item.before ? SecurityItemToJson(*item.before) : json(nullptr)},
                             {"after", item.after ? SecurityItemToJson(*item.after) : json(nullptr)},
                             {"values", values}});
       }
       out["security"] = security;
     }},
    {ReportSectionId::Hook, [](const ReportDiff& diff, json& out) { out["hook"] = ValueToJson(diff.hook); }},
    {ReportSectionId::Hobs, [](const ReportDiff& diff, json& out) { out["hobs"] = ListToJson(diff.hobs); }},
    {ReportSectionId::Ppis, [](const ReportDiff& diff, json& out) { out["ppis"] = ListToJson(diff.ppis); }},
    {ReportSectionId::Notifications,
     [](const ReportDiff& diff, json& out) { out["notifications"] = ListToJson(diff.notifications); }},
    {ReportSectionId::PcdWrites, [](const ReportDiff& diff, json& out) { out["pcdWrites"] = ListToJson(diff.pcdWrites); }},
    {ReportSectionId::MsrWrites, [](const ReportDiff& diff, json& out) { out["msrWrites"] = ListToJson(diff.msrWrites); }},
    {ReportSectionId::PostCodes, [](const ReportDiff& diff, json& out) { out["postCodes"] = ListToJson(diff.postCodes); }},
    {ReportSectionId::DebugOutput, [](const ReportDiff& diff, json& out) { out["debug"] = ListToJson(diff.debugLines); }},
    {ReportSectionId::GuestErrors, [](const ReportDiff& diff, json& out) { out["guestErrors"] = ListToJson(diff.guestErrors); }},
    {ReportSectionId::Boot,
     [](const ReportDiff& diff, json& out) {
       out["timeUs"] = NumberToJson(diff.timeUs);
       out["stackBytes"] = NumberToJson(diff.stackBytes);
     }},
    {ReportSectionId::CacheMap,
     [](const ReportDiff& diff, json& out) {
       out["cacheMap"] = diff.cacheMap ? json{{"before", CacheMapToJson(diff.cacheMap->before)},
                                              {"after", CacheMapToJson(diff.cacheMap->after)}}
                                       : json(nullptr);
     }},
    {ReportSectionId::Lpc,
     [](const ReportDiff& diff, json& out) {
       json lpc = json::array();
       for (const LpcRegisterDifference& reg : diff.lpc) {
         const LpcRegisterName name = LpcRegisterNameAt(reg.index);
         lpc.push_back({{"register", name.key},
                        {"before", LpcRegisterToJson(reg.before, name.bytes)},
                        {"after", LpcRegisterToJson(reg.after, name.bytes)}});
       }
       out["lpc"] = lpc;
     }},
    {ReportSectionId::FlashProtection,
     [](const ReportDiff& diff, json& out) {
       json flashRanges = json::array();
       const auto side = [](const std::optional<FlashRangeReport>& range) {
         return range ? FlashRangeToJson(*range) : json(nullptr);
       };
       for (const FlashRangeDifference& range : diff.flashRanges)
         flashRanges.push_back({{"range", range.index}, {"before", side(range.before)}, {"after", side(range.after)}});
       out["flashRanges"] = flashRanges;
     }},
    {ReportSectionId::Gpio,
     [](const ReportDiff& diff, json& out) {
       out["gpioPads"] = ListToJson(diff.gpioPads);
       out["gpioLocks"] = ValueToJson(diff.gpioLocks);
     }},
    {ReportSectionId::Logo,
     [](const ReportDiff& diff, json& out) {
       out["logo"] = diff.logo ? json{{"before", LogoToJson(diff.logo->before)},
                                      {"after", LogoToJson(diff.logo->after)},
                                      {"pixelsDiffer", (diff.logo->before ? diff.logo->before->PixelDigest() : std::vector<uint8_t>{}) !=
                                                           (diff.logo->after ? diff.logo->after->PixelDigest() : std::vector<uint8_t>{})}}
                               : json(nullptr);
     }},
    {ReportSectionId::RootPorts,
     [](const ReportDiff& diff, json& out) {
       json rootPorts = json::array();
       for (const ValueDifference<RootPortReport>& port : diff.rootPorts)
         rootPorts.push_back({{"port", port.before.port},
                              {"before", RootPortToJson(port.before)},
                              {"after", RootPortToJson(port.after)}});
       out["rootPorts"] = rootPorts;
     }},
    {ReportSectionId::PciInterrupts,
     [](const ReportDiff& diff, json& out) { out["pciInterrupts"] = ListToJson(diff.pciInterrupts); }},
    {ReportSectionId::Hda, [](const ReportDiff& diff, json& out) { out["hda"] = ListToJson(diff.hda); }},
    {ReportSectionId::SubsystemIds,
     [](const ReportDiff& diff, json& out) { out["subsystemIds"] = ListToJson(diff.subsystemIds); }},
    {ReportSectionId::Microcode,
     [](const ReportDiff& diff, json& out) {
       // Each side as the report's own microcode section writes it.
       const auto microcode = [](const std::optional<MicrocodePatchReport>& patch,
                                 const std::optional<CpuPowerInfoReport>& hob) { return MicrocodeToJson({patch, hob}); };
       out["microcodePatch"] = diff.microcodePatch
                                   ? json{{"before", microcode(diff.microcodePatch->before, std::nullopt)["patch"]},
                                          {"after", microcode(diff.microcodePatch->after, std::nullopt)["patch"]}}
                                   : json(nullptr);
       out["cpuPowerInfoHob"] = diff.cpuPowerInfo
                                    ? json{{"before", microcode(std::nullopt, diff.cpuPowerInfo->before)["cpuPowerInfoHob"]},
                                           {"after", microcode(std::nullopt, diff.cpuPowerInfo->after)["cpuPowerInfoHob"]}}
                                    : json(nullptr);
     }},
    {ReportSectionId::Extraction,
     [](const ReportDiff& diff, json& out) {
       out["extractionHandlers"] = ListToJson(diff.extractionHandlers);
       out["extractionCalls"] = ListToJson(diff.extractionCalls);
     }},
    {ReportSectionId::EcService,
     [](const ReportDiff& diff, json& out) {
       out["ecCalls"] = ListToJson(diff.ecCalls);
       out["ecDigest"] = ValueToJson(diff.ecDigest);
     }},
    {ReportSectionId::CrashLog,
     [](const ReportDiff& diff, json& out) {
       out["crashLogHob"] = NumberToJson(diff.crashLogHob);
       out["crashLogCopies"] = ListToJson(diff.crashLogCopies);
     }},
    {ReportSectionId::Glance, nullptr, NotComparedGlance},
    {ReportSectionId::SecurityValues, nullptr, NotComparedSecurityValues},
    {ReportSectionId::Trace, nullptr, NotComparedTrace},
}};
static_assert(NamesEverySectionOnce(DiffJsonSections), "the JSON comparison holds every compared section");

}  // namespace

nlohmann::ordered_json ReportDiffToJson(const ReportDiff& diff) {
  json out;
  out["schema"] = DiffSchemaVersion;
  out["inputs"] = DiffInputsToJson(diff.inputs);
  out["identical"] = diff.Empty();
  out["summary"] = DiffSummaryToJson(diff);
  for (const SectionPrinter<DiffJsonPrinter>& section : DiffJsonSections)
    if (section.print != nullptr) section.print(diff, out);
  json fields = json::array();
  for (const SectionFieldDifference& field : diff.sectionFields)
    fields.push_back({{"section", SectionKey(field.section)}, {"path", field.path}, {"before", field.before}, {"after", field.after}});
  out["sectionFields"] = fields;
  return out;
}

}  // namespace platform
