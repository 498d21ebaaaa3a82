#include "platform/report/json/warnings_json.h"
#include "platform/report/json/logo_json.h"
#include "platform/report/json/report_json.h"

#include <fmt/format.h>

#include "platform/report/json/cache_map_json.h"
#include "platform/report/json/extraction_json.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/report/json/flash_protection_json.h"
#include "platform/report/json/lpc_json.h"
#include "platform/report/json/root_port_json.h"
#include "platform/report/json/pci_interrupt_json.h"
#include "platform/report/text/hda_output.h"
#include "platform/report/model/subsystem_id_report.h"
#include "platform/report/json/crash_log_json.h"
#include "platform/report/json/microcode_json.h"
#include "platform/report/json/gpio_json.h"
#include "platform/report/json/policy_json.h"
#include "platform/report/text/report_format.h"
#include "platform/report/json/security_json.h"
#include "platform/report/model/report_sections.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;
using JsonPrinter = void (*)(const BootReport& report, json& out);

// The order of the keys, which readers of saved reports may rely on.
constexpr std::array<SectionPrinter<JsonPrinter>, ReportSections.size()> JsonSections = {{
    {ReportSectionId::Warnings, [](const BootReport& report, json& out) { out["warnings"] = WarningsToJson(report.warnings); }},
    {ReportSectionId::BootErrors, [](const BootReport& report, json& out) { out["bootErrors"] = report.bootErrors; }},
    {ReportSectionId::PostCodes, [](const BootReport& report, json& out) { out["postCodes"] = report.postCodes; }},
    {ReportSectionId::DebugOutput, [](const BootReport& report, json& out) { out["debug"] = report.debugLines; }},
    {ReportSectionId::Statuses,
     [](const BootReport& report, json& out) {
       json status = json::object();
       if (report.entryStatus) status["entry"] = StatusName(*report.entryStatus);
       for (const auto& run : report.callbacks) status[run.callback] = StatusName(run.status);
       out["status"] = status;
     }},
    {ReportSectionId::Security, [](const BootReport& report, json& out) { out["security"] = SecurityToJson(report.security); }},
    {ReportSectionId::Hobs,
     [](const BootReport& report, json& out) {
       json hobs = json::array();
       for (const auto& hob : report.hobs) {
         json entry{{"type", hob.type}, {"length", hob.length}};
         if (hob.guid) entry["guid"] = GuidText(*hob.guid);
         if (!hob.name.empty()) entry["name"] = hob.name;
         entry["data"] = HexBytes(hob.data);
         hobs.push_back(entry);
       }
       out["hobs"] = hobs;
     }},
    {ReportSectionId::Ppis,
     [](const BootReport& report, json& out) {
       json ppis = json::array();
       for (const auto& ppi : report.ppis) {
         json entry{{"guid", GuidText(ppi.guid)}};
         if (!ppi.name.empty()) entry["name"] = ppi.name;
         ppis.push_back(entry);
       }
       out["ppis"] = ppis;
     }},
    {ReportSectionId::Notifications,
     [](const BootReport& report, json& out) {
       json notifications = json::array();
       for (const auto& notification : report.notifications) {
         json entry{{"guid", GuidText(notification.guid)}};
         if (!notification.name.empty()) entry["name"] = notification.name;
         entry["flags"] = Hex(notification.flags);
         entry["callback"] = notification.callback;
         notifications.push_back(entry);
       }
       out["notifications"] = notifications;
     }},
    {ReportSectionId::PcdWrites,
     [](const BootReport& report, json& out) {
       json pcdWrites = json::array();
       for (const auto& write : report.pcdWrites) {
         json entry{{"token", write.token}, {"value", write.value}};
         if (write.tokenSpace) entry["tokenSpace"] = GuidText(*write.tokenSpace);
         pcdWrites.push_back(entry);
       }
       out["pcdWrites"] = pcdWrites;
     }},
    {ReportSectionId::MsrWrites,
     [](const BootReport& report, json& out) {
       json msrWrites = json::array();
       for (const auto& write : report.msrWrites)
         msrWrites.push_back({{"index", Hex(write.index)}, {"value", Hex(write.value)}});
       out["msrWrites"] = msrWrites;
     }},
    {ReportSectionId::Hook,
     [](const BootReport& report, json& out) {
       if (report.hook.called) {
         out["hook"] = {{"status", StatusName(report.hook.status)}, {"value", report.hook.value}};
       } else {
         out["hook"] = {{"status", nullptr}, {"value", nullptr}};
       }
     }},
    {ReportSectionId::Boot,
     [](const BootReport& report, json& out) {
       out["timeUs"] = report.timeUs;
       out["stackBytes"] = report.stackBytes;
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
       if (report.trace) out["trace"] = *report.trace;
     }},
    {ReportSectionId::Glance, nullptr, "the page's summary; the keys above hold it all"},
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
