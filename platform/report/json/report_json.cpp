#include "platform/report/json/warnings_json.h"
#include "platform/report/json/logo_json.h"
#include "platform/report/json/report_json.h"

#include <fmt/format.h>

#include "platform/report/json/board_inputs_json.h"
#include "platform/report/json/cache_map_json.h"
#include "platform/report/json/code_reference_json.h"
#include "platform/report/json/extraction_json.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/report/json/flash_protection_json.h"
#include "platform/report/json/lpc_json.h"
#include "platform/report/json/root_port_json.h"
#include "platform/report/json/pci_interrupt_json.h"
#include "platform/report/json/hda_json.h"
#include "platform/report/json/subsystem_id_json.h"
#include "platform/report/json/crash_log_json.h"
#include "platform/report/json/microcode_json.h"
#include "platform/report/json/gpio_json.h"
#include "platform/report/json/policy_json.h"
#include "platform/report/text/report_format.h"
#include "platform/report/json/security_json.h"
#include "platform/report/model/report_sections.h"
#include "platform/report/json/inputs_json.h"
#include "platform/report/json/boot_items_json.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;
using JsonPrinter = void (*)(const BootReport& report, json& out);

// The order of the keys, which readers of saved reports may rely on.
constexpr std::array<SectionPrinter<JsonPrinter>, ReportSections.size()> JsonSections = {{
    {ReportSectionId::Inputs,
     [](const BootReport& report, json& out) {
       out["schema"] = ReportSchemaVersion;
       out["inputs"] = InputsToJson(report.inputs);
     }},
    {ReportSectionId::Warnings, [](const BootReport& report, json& out) { out["warnings"] = WarningsToJson(report.warnings); }},
    {ReportSectionId::BootErrors, [](const BootReport& report, json& out) { out["bootErrors"] = report.bootErrors; }},
    {ReportSectionId::PostCodes,
     [](const BootReport& report, json& out) { out["postCodes"] = ItemsToJson(report.postCodes, PostCodeToJson); }},
    {ReportSectionId::DebugOutput, [](const BootReport& report, json& out) { out["debug"] = report.debugLines; }},
    {ReportSectionId::Statuses, [](const BootReport& report, json& out) { out["status"] = StatusesToJson(report); }},
    {ReportSectionId::Security, [](const BootReport& report, json& out) { out["security"] = SecurityToJson(report.security); }},
    {ReportSectionId::Hobs, [](const BootReport& report, json& out) { out["hobs"] = ItemsToJson(report.hobs, HobToJson); }},
    {ReportSectionId::Ppis, [](const BootReport& report, json& out) { out["ppis"] = ItemsToJson(report.ppis, PpiToJson); }},
    {ReportSectionId::Notifications,
     [](const BootReport& report, json& out) { out["notifications"] = ItemsToJson(report.notifications, NotificationToJson); }},
    {ReportSectionId::PcdWrites,
     [](const BootReport& report, json& out) { out["pcdWrites"] = ItemsToJson(report.pcdWrites, PcdWriteToJson); }},
    {ReportSectionId::MsrWrites,
     [](const BootReport& report, json& out) { out["msrWrites"] = ItemsToJson(report.msrWrites, MsrWriteToJson); }},
    {ReportSectionId::Hook, [](const BootReport& report, json& out) { out["hook"] = HookToJson(report.hook); }},
    {ReportSectionId::Boot,
     [](const BootReport& report, json& out) {
       out["timeUs"] = report.timeUs;
       out["stackBytes"] = report.stackBytes;
       out["boardInputs"] = BoardInputsToJson(report.boardInputs);
     }},
    {ReportSectionId::GuestErrors, [](const BootReport& report, json& out) { out["guestErrors"] = report.guestErrors; }},
    {ReportSectionId::Policy,
     [](const BootReport& report, json& out) {
       out["policy"] = PolicyToJson(report.policy);
       out["changes"] = PolicyChangesToJson(report.policy.changes);
     }},
    {ReportSectionId::CacheMap, [](const BootReport& report, json& out) { out["cacheMap"] = CacheMapToJson(report.cacheMap); }},
    {ReportSectionId::Lpc, [](const BootReport& report, json& out) { out["lpc"] = LpcToJson(report.lpc); }},
    {ReportSectionId::FlashProtection,
     [](const BootReport& report, json& out) { out["flashProtection"] = FlashProtectionToJson(report.flashProtection); }},
    {ReportSectionId::Gpio, [](const BootReport& report, json& out) { out["gpio"] = GpioToJson(report.gpio); }},
    {ReportSectionId::RootPorts, [](const BootReport& report, json& out) { out["rootPorts"] = RootPortsToJson(report.rootPorts); }},
    {ReportSectionId::Extraction,
     [](const BootReport& report, json& out) { out["extraction"] = ExtractionToJson(report.extraction); }},
    {ReportSectionId::EcService, [](const BootReport& report, json& out) { out["ecService"] = EcServiceToJson(report.ecService); }},
    {ReportSectionId::CrashLog, [](const BootReport& report, json& out) { out["crashLog"] = CrashLogToJson(report.crashLog); }},
    {ReportSectionId::Logo, [](const BootReport& report, json& out) { out["logo"] = LogoToJson(report.logo); }},
    {ReportSectionId::PciInterrupts,
     [](const BootReport& report, json& out) { out["pciInterrupts"] = PciInterruptsToJson(report.pciInterrupts); }},
    {ReportSectionId::Hda, [](const BootReport& report, json& out) { out["hda"] = HdaToJson(report.hda); }},
    {ReportSectionId::SubsystemIds,
     [](const BootReport& report, json& out) { out["subsystemIds"] = SubsystemIdsToJson(report.subsystemIds); }},
    {ReportSectionId::Microcode, [](const BootReport& report, json& out) { out["microcode"] = MicrocodeToJson(report.microcode); }},
    {ReportSectionId::Trace,
     [](const BootReport& report, json& out) {
       out["trace"] = report.trace ? json(*report.trace) : json(nullptr);
     }},
    {ReportSectionId::Glance, nullptr, "the page's summary; the keys above hold it all"},
    {ReportSectionId::SecurityValues, nullptr, "each item's \"deciding\" in \"security\""},
}};
static_assert(NamesEverySectionOnce(JsonSections), "the JSON report holds every section of the report or says where");

}  // namespace

nlohmann::ordered_json ReportToJson(const BootReport& report) {
  json out;
  for (const SectionPrinter<JsonPrinter>& section : JsonSections)
    if (section.print != nullptr) section.print(report, out);
  return out;
}

}  // namespace platform
