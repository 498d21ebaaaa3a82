/*
 * Assembles the whole text report from a table that pairs section ids with printers. ReportToText
 * walks the table and hands the printers the same report and one growing string, so the table's
 * order is the order on the page. Short sections are written here as lambdas; longer ones come
 * from the functions of their own text files. The lambdas capture nothing, which lets them sit in
 * the constexpr table as plain function pointers, and sections share nothing but the output
 * string.
 */
#include "platform/report/text/logo_text.h"
#include "platform/report/text/report_text.h"

#include <fmt/format.h>

#include "platform/report/text/board_inputs_text.h"
#include "platform/report/text/cache_map_text.h"
#include "platform/report/text/ec_service_text.h"
#include "platform/report/text/extraction_text.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/text/lpc_text.h"
#include "platform/report/text/root_port_text.h"
#include "platform/report/text/pci_interrupt_text.h"
#include "platform/report/text/hda_text.h"
#include "platform/report/text/subsystem_id_text.h"
#include "platform/report/text/crash_log_text.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/text/glance_text.h"
#include "platform/report/text/gpio_text.h"
#include "platform/report/text/hob_text.h"
#include "platform/report/text/msr_writes_text.h"
#include "platform/report/text/policy_text.h"
#include "platform/report/text/report_format.h"
#include "platform/report/text/report_item_text.h"
#include "platform/report/text/security_text.h"
#include "platform/report/text/security_values_text.h"
#include "platform/report/text/warnings_text.h"
#include "platform/report/model/report_sections.h"
#include "platform/report/text/inputs_text.h"

namespace platform {
namespace {

using TextPrinter = void (*)(const BootReport& report, std::string& out);

// The report's order: a boot that lacked a stand-in explains every section below it, so its errors
// come first; what the boot left open matters before the detail, so security follows the statuses,
// and what the boot changed, on one screen, leads into the detail sections. The lead keeps to one
// screen, so the values behind each security verdict open the detail.
constexpr std::array<SectionPrinter<TextPrinter>, ReportSections.size()> TextSections = {{
    // First: what made the report. Its lines open the report, so they take no blank line above.
    {ReportSectionId::Inputs,
     [](const BootReport& report, std::string& out) { out += "\n" + InputsToText(report.inputs); }},
    {ReportSectionId::Warnings,
     [](const BootReport& report, std::string& out) { out += WarningsToText(report.warnings); }},
    {ReportSectionId::BootErrors,
     [](const BootReport& report, std::string& out) {
       // Without errors the section vanishes, title included, unlike the lists below that print
       // "(none)". The test must come before Section, which would already have written the title.
       if (report.bootErrors.empty()) return;
       Section(out, "Boot errors (stand-ins that could not do their part)");
       for (const auto& error : report.bootErrors) Line(out, "  {}", error);
     }},
    {ReportSectionId::Statuses,
     [](const BootReport& report, std::string& out) {
       // This title also heads the PlatformHook line, whose entry prints no title of its own. The
       // Hook entry must therefore stay directly after this one in the table.
       Section(out, "Statuses");
       // The entry status is optional: a boot that did not run the entry point says so instead of
       // showing a status. Callbacks follow in the order the report holds them.
       Line(out, "  {:<24} {}", "entry", report.entryStatus ? StatusName(*report.entryStatus) : std::string("(not run)"));
       for (const auto& run : report.callbacks) Line(out, "  {:<24} {}", run.callback, StatusName(run.status));
     }},
    {ReportSectionId::Hook,
     [](const BootReport& report, std::string& out) {
       // Uses the same 24-character name column as the statuses above, so the hook reads as one
       // more row of that list; a change to one width needs the other.
       Line(out, "  {:<24} {}", "PlatformHook", DescribeItem(report.hook));
     }},
    {ReportSectionId::Security, [](const BootReport& report, std::string& out) { out += SecurityToText(report.security); }},
    {ReportSectionId::Glance, [](const BootReport& report, std::string& out) { out += GlanceToText(report); }},
    {ReportSectionId::SecurityValues,
     [](const BootReport& report, std::string& out) { out += SecurityValuesToText(report.security); }},
    {ReportSectionId::PostCodes,
     [](const BootReport& report, std::string& out) {
       Section(out, "POST codes (port 0x80)");
       // The title is already out, so an empty list must say "(none)" or the heading would stand
       // over nothing. The lists below keep the same pattern.
       if (report.postCodes.empty()) Line(out, "  (none)");
       for (uint32_t code : report.postCodes) Line(out, "  {}", DescribeItem(code));
     }},
    {ReportSectionId::DebugOutput,
     [](const BootReport& report, std::string& out) {
       Section(out, "Debug output");
       if (report.debugLines.empty()) Line(out, "  (none)");
       // The text goes in as an argument and not as the format, so braces in the module's output
       // are printed as they are.
       for (const auto& text : report.debugLines) Line(out, "  {}", text);
     }},
    {ReportSectionId::Hobs,
     [](const BootReport& report, std::string& out) { out += HobsToText(report.hobs); }},
    {ReportSectionId::Ppis,
     [](const BootReport& report, std::string& out) {
       Section(out, "PPIs installed by the module");
       if (report.ppis.empty()) Line(out, "  (none)");
       // The words come from DescribeItem, which the comparison uses too; a change of wording
       // there shows in both places.
       for (const auto& ppi : report.ppis) Line(out, "  {}", DescribeItem(ppi));
     }},
    {ReportSectionId::Notifications,
     [](const BootReport& report, std::string& out) {
       Section(out, "Notifications registered by the module");
       if (report.notifications.empty()) Line(out, "  (none)");
       for (const auto& notification : report.notifications) Line(out, "  {}", DescribeItem(notification));
     }},
    {ReportSectionId::PcdWrites,
     [](const BootReport& report, std::string& out) {
       Section(out, "PCD writes");
       if (report.pcdWrites.empty()) Line(out, "  (none)");
       // Writes are neither sorted nor merged here, so two recorded writes to one token give two
       // lines and the later one can be told from the earlier.
       for (const auto& write : report.pcdWrites) Line(out, "  {}", DescribeItem(write));
     }},
    {ReportSectionId::MsrWrites,
     [](const BootReport& report, std::string& out) { out += MsrWritesToText(report.msrWrites); }},
    {ReportSectionId::CacheMap, [](const BootReport& report, std::string& out) { out += CacheMapToText(report.cacheMap); }},
    {ReportSectionId::Lpc, [](const BootReport& report, std::string& out) { out += LpcToText(report.lpc); }},
    {ReportSectionId::FlashProtection,
     [](const BootReport& report, std::string& out) { out += FlashProtectionToText(report.flashProtection); }},
    {ReportSectionId::Gpio, [](const BootReport& report, std::string& out) { out += GpioToText(report.gpio); }},
    {ReportSectionId::RootPorts, [](const BootReport& report, std::string& out) { out += RootPortsToText(report.rootPorts); }},
    {ReportSectionId::Extraction, [](const BootReport& report, std::string& out) { out += ExtractionToText(report.extraction); }},
    {ReportSectionId::CrashLog, [](const BootReport& report, std::string& out) { out += CrashLogToText(report.crashLog); }},
    {ReportSectionId::Microcode, [](const BootReport& report, std::string& out) { out += MicrocodeToText(report.microcode); }},
    {ReportSectionId::Policy, [](const BootReport& report, std::string& out) { out += PolicyToText(report.policy); }},
    {ReportSectionId::EcService, [](const BootReport& report, std::string& out) { out += EcServiceToText(report.ecService); }},
    {ReportSectionId::Logo, [](const BootReport& report, std::string& out) { out += LogoToText(report.logo); }},
    {ReportSectionId::PciInterrupts,
     [](const BootReport& report, std::string& out) { out += PciInterruptsToText(report.pciInterrupts); }},
    {ReportSectionId::Hda, [](const BootReport& report, std::string& out) { out += HdaToText(report.hda); }},
    {ReportSectionId::SubsystemIds,
     [](const BootReport& report, std::string& out) { out += SubsystemIdsToText(report.subsystemIds); }},
    {ReportSectionId::GuestErrors,
     [](const BootReport& report, std::string& out) {
       // Like the boot errors, this section is left out when there is nothing to tell.
       if (report.guestErrors.empty()) return;
       Section(out, "Accesses a real device would not accept");
       for (const auto& error : report.guestErrors) Line(out, "  {}", error);
     }},
    {ReportSectionId::Boot,
     [](const BootReport& report, std::string& out) {
       Section(out, "Boot");
       Line(out, "  virtual time {} us, deepest stack use {} bytes", report.timeUs, report.stackBytes);
       // The board inputs are appended under the title above, as a ready-made block that brings
       // its own line ends.
       out += BoardInputsToText(report.boardInputs);
     }},
    {ReportSectionId::Trace,
     [](const BootReport& report, std::string& out) {
       // Tests whether a trace exists, not whether it has entries: without one the section is
       // absent, while an empty trace still prints its title.
       if (!report.trace) return;
       Section(out, "Hardware access trace");
       for (const auto& entry : *report.trace) Line(out, "  {}", entry);
     }},
}};
// Fails the build when a section is added to the report without an entry here, or is entered
// twice. The array's size follows ReportSections, so a forgotten entry would otherwise leave a
// default one that the loop in ReportToText could skip silently.
static_assert(NamesEverySectionOnce(TextSections), "the text report shows every section of the report or says where");

}  // namespace

// Entries with a null printer are passed over: they account for a section to the check above
// without printing it at this place.
std::string ReportToText(const BootReport& report) {
  std::string out;
  for (const SectionPrinter<TextPrinter>& section : TextSections)
    if (section.print != nullptr) section.print(report, out);
  // Drops the blank line that would open the report. The Inputs entry comes first and starts with
  // a newline, so there is a character to remove; on an empty string substr(1) would throw. An
  // entry placed before Inputs would have to start with a newline too, or it would lose its first
  // character.
  return out.substr(1);
}

}  // namespace platform
