/*
 * Turns a BootReport into the finished page. A constant table gives each section of the report
 * either a function that adds its HTML or a text saying where on the page its facts are found
 * instead. ReportToHtml runs the functions in table order, collects the sections and hands them to
 * HtmlPage, so the order of the table is the order of both the contents and the page. The
 * functions capture nothing, which lets them be plain pointers in a constexpr table.
 */
#include "platform/report/html/report_html.h"

#include "platform/report/html/report_html_sections.h"
#include "platform/report/model/report_sections.h"
#include "platform/report/text/crash_log_text.h"
#include "platform/report/text/extraction_text.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/text/ec_service_text.h"
#include "platform/report/text/pci_interrupt_text.h"
#include "platform/report/text/subsystem_id_text.h"
#include "platform/report/html/inputs_html.h"

namespace platform {
namespace {

using HtmlPrinter = void (*)(const BootReport& report, std::vector<HtmlSection>& sections);

// Stands in the place of a printer for sections whose facts GlanceHtml is to show. Moving such
// facts out of the glance means changing the entry here as well.
constexpr std::string_view InTheGlance = "the glance at the top of the page";

// What a reader comes for first: how the boot went and what it left open; then the maps and
// tables of the board; then the board steps' other results; then the boot's records in full.
// The board steps' results are one fact per line in the text report already; the page shows the
// same lines, so the two can never say different things.
constexpr std::array<SectionPrinter<HtmlPrinter>, ReportSections.size()> HtmlSections = {{
    {ReportSectionId::Inputs,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(InputsHtml(report.inputs)); }},
    {ReportSectionId::Glance,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(GlanceHtml(report)); }},
    {ReportSectionId::Warnings, nullptr, InTheGlance},
    {ReportSectionId::BootErrors, nullptr, InTheGlance},
    {ReportSectionId::Statuses, nullptr, InTheGlance},
    {ReportSectionId::Hook, nullptr, InTheGlance},
    {ReportSectionId::PostCodes, nullptr, InTheGlance},
    {ReportSectionId::GuestErrors, nullptr, InTheGlance},
    // Virtual time and stack use are in the glance; the board inputs have a section of their own.
    {ReportSectionId::Boot,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(BoardInputsHtml(report.boardInputs)); }},
    {ReportSectionId::Security,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(SecurityHtml(report.security)); }},
    {ReportSectionId::SecurityValues, nullptr, "each item's deciding values, under the item in the security section"},
    {ReportSectionId::CacheMap,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(CacheMapHtml(report)); }},
    {ReportSectionId::Policy,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(PolicyHtml(report.policy)); }},
    {ReportSectionId::Gpio,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(GpioHtml(report.gpio)); }},
    {ReportSectionId::Lpc,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(LpcHtml(report.lpc)); }},
    {ReportSectionId::RootPorts,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(RootPortsHtml(report.rootPorts)); }},
    {ReportSectionId::Hda,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(HdaHtml(report.hda)); }},
    {ReportSectionId::Logo,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(LogoHtml(report.logo)); }},
    {ReportSectionId::FlashProtection,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       // TextLines drops the title of the text report, so the title given here is the one the
       // reader sees, in the contents and above the section.
       sections.push_back({"flash-protection", "Flash protected ranges", TextLines(FlashProtectionToText(report.flashProtection))});
     }},
    {ReportSectionId::Extraction,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       // The HOB list links to this id from two of its decoded HOBs and shows the same lines
       // there; rename it in both places.
       sections.push_back({"extraction", "Section extraction", TextLines(ExtractionToText(report.extraction))});
     }},
    {ReportSectionId::CrashLog,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       // The crash log HOB links here by this id.
       sections.push_back({"crash-log", "Crash log", TextLines(CrashLogToText(report.crashLog))});
     }},
    {ReportSectionId::Microcode,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       // The target of the processor power HOB's link. That row shows the power information alone,
       // while this section prints the whole microcode text.
       sections.push_back({"microcode", "Microcode patch and processor power", TextLines(MicrocodeToText(report.microcode))});
     }},
    {ReportSectionId::EcService,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       // The id becomes both the anchor and the link in the contents, so it must be unique among
       // the sections and hold no spaces.
       sections.push_back({"ec-service", "EC service block", TextLines(EcServiceToText(report.ecService))});
     }},
    {ReportSectionId::PciInterrupts,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       sections.push_back({"pci-interrupts", "PCI interrupts", TextLines(PciInterruptsToText(report.pciInterrupts))});
     }},
    {ReportSectionId::SubsystemIds,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       sections.push_back({"subsystem-ids", "Subsystem IDs programmed", TextLines(SubsystemIdsToText(report.subsystemIds))});
     }},
    {ReportSectionId::Hobs,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(HobsHtml(report)); }},
    {ReportSectionId::Ppis,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(PpisHtml(report.ppis)); }},
    {ReportSectionId::Notifications,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       sections.push_back(NotificationsHtml(report.notifications));
     }},
    {ReportSectionId::PcdWrites,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(PcdWritesHtml(report.pcdWrites)); }},
    {ReportSectionId::MsrWrites,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(MsrWritesHtml(report.msrWrites)); }},
    {ReportSectionId::DebugOutput,
     [](const BootReport& report, std::vector<HtmlSection>& sections) { sections.push_back(DebugOutputHtml(report.debugLines)); }},
    {ReportSectionId::Trace,
     [](const BootReport& report, std::vector<HtmlSection>& sections) {
       // A report without a trace gets no section at all, and so no entry in the contents, unlike
       // the lists that print "(none)" when empty.
       if (report.trace) sections.push_back(TraceHtml(*report.trace));
     }},
}};
// The array takes its size from ReportSections, and an initialiser with too few entries would be
// filled up silently. This check makes a forgotten or doubled section stop the build.
static_assert(NamesEverySectionOnce(HtmlSections), "the page shows every section of the report or says where");

}  // namespace

std::string ReportToHtml(const BootReport& report) {
  std::vector<HtmlSection> sections;
  // Entries without a printer are skipped; their explaining text is not printed on the page. A
  // printer may add no section, so the result can be shorter than the table.
  for (const SectionPrinter<HtmlPrinter>& section : HtmlSections)
    if (section.print != nullptr) section.print(report, sections);
  return HtmlPage("peisim boot report", "What one boot of the board left behind at the end of PEI.", sections);
}

}  // namespace platform
