/*
 * Produces the JSON form of a boot report. ReportToJsonText opens one object and lets the rows of
 * a table write their keys into a shared JsonWriter, so the table's order is the order of the
 * keys. ReportToJson parses that text again when a caller wants a tree. Rows without a printer
 * stand for sections whose content is found under other keys. The readers in report_from_json.cpp
 * mirror this table, so a key changed here has to change there as well.
 */
#include "platform/report/json/warnings_json.h"
#include "platform/report/json/logo_json.h"
#include "platform/report/json/report_json.h"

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
#include "platform/report/json/security_json.h"
#include "platform/report/model/report_sections.h"
#include "platform/report/json/inputs_json.h"
#include "platform/report/json/boot_items_json.h"

namespace platform {
namespace {

using JsonPrinter = void (*)(const BootReport& report, JsonWriter& out);

// The order of the keys, which readers of saved reports may rely on.
constexpr std::array<SectionPrinter<JsonPrinter>, ReportSections.size()> JsonSections = {{
    {ReportSectionId::Inputs,
     [](const BootReport& report, JsonWriter& out) {
       // Schema and inputs share one row and sit side by side at the top level, which is why this
       // section's reader takes the whole report. The version comes first, so it opens the report.
       out.Field("schema", ReportSchemaVersion);
       // Key writes the name and hands back the writer, so that WriteInputs supplies the value; a
       // Key with no value after it would leave the object malformed.
       WriteInputs(out.Key("inputs"), report.inputs);
     }},
    {ReportSectionId::Warnings, [](const BootReport& report, JsonWriter& out) { WriteWarnings(out.Key("warnings"), report.warnings); }},
    {ReportSectionId::BootErrors, [](const BootReport& report, JsonWriter& out) { out.Field("bootErrors", report.bootErrors); }},
    {ReportSectionId::PostCodes,
     [](const BootReport& report, JsonWriter& out) { out.Key("postCodes").ArrayOf(report.postCodes, WritePostCode); }},
    {ReportSectionId::DebugOutput, [](const BootReport& report, JsonWriter& out) { out.Field("debug", report.debugLines); }},
    {ReportSectionId::Statuses, [](const BootReport& report, JsonWriter& out) { WriteStatuses(out.Key("status"), report); }},
    {ReportSectionId::Security, [](const BootReport& report, JsonWriter& out) { WriteSecurity(out.Key("security"), report.security); }},
    {ReportSectionId::Hobs, [](const BootReport& report, JsonWriter& out) { out.Key("hobs").ArrayOf(report.hobs, WriteHob); }},
    {ReportSectionId::Ppis, [](const BootReport& report, JsonWriter& out) { out.Key("ppis").ArrayOf(report.ppis, WritePpi); }},
    {ReportSectionId::Notifications,
     [](const BootReport& report, JsonWriter& out) { out.Key("notifications").ArrayOf(report.notifications, WriteNotification); }},
    {ReportSectionId::PcdWrites,
     [](const BootReport& report, JsonWriter& out) { out.Key("pcdWrites").ArrayOf(report.pcdWrites, WritePcdWrite); }},
    {ReportSectionId::MsrWrites,
     [](const BootReport& report, JsonWriter& out) { out.Key("msrWrites").ArrayOf(report.msrWrites, WriteMsrWrite); }},
    {ReportSectionId::Hook, [](const BootReport& report, JsonWriter& out) { WriteHook(out.Key("hook"), report.hook); }},
    {ReportSectionId::Boot,
     [](const BootReport& report, JsonWriter& out) {
       // These are three separate top-level keys with no object around them; this section's reader
       // looks for each by name.
       out.Field("timeUs", report.timeUs).Field("stackBytes", report.stackBytes);
       WriteBoardInputs(out.Key("boardInputs"), report.boardInputs);
     }},
    {ReportSectionId::GuestErrors, [](const BootReport& report, JsonWriter& out) { out.Field("guestErrors", report.guestErrors); }},
    {ReportSectionId::Policy,
     [](const BootReport& report, JsonWriter& out) {
       // The policy covers two top-level keys. The changes are a member of report.policy but are
       // written next to "policy", and PolicyFromJson gets the whole report to join them again.
       WritePolicy(out.Key("policy"), report.policy);
       WritePolicyChanges(out.Key("changes"), report.policy.changes);
     }},
    {ReportSectionId::CacheMap, [](const BootReport& report, JsonWriter& out) { WriteCacheMap(out.Key("cacheMap"), report.cacheMap); }},
    {ReportSectionId::Lpc, [](const BootReport& report, JsonWriter& out) { WriteLpc(out.Key("lpc"), report.lpc); }},
    {ReportSectionId::FlashProtection,
     [](const BootReport& report, JsonWriter& out) { WriteFlashProtection(out.Key("flashProtection"), report.flashProtection); }},
    {ReportSectionId::Gpio, [](const BootReport& report, JsonWriter& out) { WriteGpio(out.Key("gpio"), report.gpio); }},
    {ReportSectionId::RootPorts, [](const BootReport& report, JsonWriter& out) { WriteRootPorts(out.Key("rootPorts"), report.rootPorts); }},
    {ReportSectionId::Extraction,
     [](const BootReport& report, JsonWriter& out) { WriteExtraction(out.Key("extraction"), report.extraction); }},
    {ReportSectionId::EcService, [](const BootReport& report, JsonWriter& out) { WriteEcService(out.Key("ecService"), report.ecService); }},
    {ReportSectionId::CrashLog, [](const BootReport& report, JsonWriter& out) { WriteCrashLog(out.Key("crashLog"), report.crashLog); }},
    {ReportSectionId::Logo, [](const BootReport& report, JsonWriter& out) { WriteLogo(out.Key("logo"), report.logo); }},
    {ReportSectionId::PciInterrupts,
     [](const BootReport& report, JsonWriter& out) { WritePciInterrupts(out.Key("pciInterrupts"), report.pciInterrupts); }},
    {ReportSectionId::Hda, [](const BootReport& report, JsonWriter& out) { WriteHda(out.Key("hda"), report.hda); }},
    {ReportSectionId::SubsystemIds,
     [](const BootReport& report, JsonWriter& out) { WriteSubsystemIds(out.Key("subsystemIds"), report.subsystemIds); }},
    {ReportSectionId::Microcode, [](const BootReport& report, JsonWriter& out) { WriteMicrocode(out.Key("microcode"), report.microcode); }},
    {ReportSectionId::Trace, [](const BootReport& report, JsonWriter& out) { out.Field("trace", report.trace); }},
    {ReportSectionId::Glance, nullptr, "the page's summary; the keys above hold it all"},
    {ReportSectionId::SecurityValues, nullptr, "each item's \"deciding\" in \"security\""},
}};
// Compilation stops when a section is left out or named twice. One without keys of its own still
// needs a row, as Glance and SecurityValues have, with nullptr and a text saying where its content
// is.
static_assert(NamesEverySectionOnce(JsonSections), "the JSON report holds every section of the report or says where");

}  // namespace

// Builds the text in a single pass without a tree in between. The section printers add only keys
// and values; the braces of the top-level object belong to this function.
std::string ReportToJsonText(const BootReport& report) {
  JsonWriter out;
  out.BeginObject();
  for (const SectionPrinter<JsonPrinter>& section : JsonSections)
    if (section.print != nullptr) section.print(report, out);
  // Has to precede Take, or the text would lack its closing brace.
  out.EndObject();
  return out.Take();
}

// Derives the tree from the text instead of building it separately, so the two cannot drift apart.
// ordered_json keeps the keys in the order written, where plain nlohmann::json would sort them by
// name. A call costs a full write and a full parse, so a caller with several lookups should keep
// the result.
nlohmann::ordered_json ReportToJson(const BootReport& report) { return nlohmann::ordered_json::parse(ReportToJsonText(report)); }

}  // namespace platform
