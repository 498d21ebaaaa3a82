#include "platform/report/diff/report_diff_html.h"

#include <fmt/format.h>

#include <array>
#include <type_traits>

#include "platform/report/diff/report_diff_html_sections.h"
#include "platform/report/diff/diff_item_json.h"
#include "platform/report/diff/diff_item_text.h"
#include "platform/report/diff/json_leaf_changes.h"
#include "platform/report/text/warnings_text.h"
#include "platform/report/text/policy_text.h"
#include "platform/report/json/policy_json.h"
#include "platform/report/text/report_item_text.h"
#include "platform/report/html/inputs_html.h"
#include "platform/report/text/ec_service_text.h"
#include "platform/text/hex_text.h"

namespace platform {
namespace {


// other: the item on the other side, when both have it: where the two read alike, the values the
// description leaves out follow it, named as the boot report's JSON names them.
template <typename Item>
std::string Side(const std::optional<Item>& item, const std::optional<Item>& other = std::nullopt) {
  if (!item) return {};
  HtmlBuilder html;
  const std::string description = Describe(*item);
  html.Element("span", description);
  // A HOB whose bytes differ shows them below: its description may well read alike.
  bool bytesShow = false;
  if constexpr (std::is_same_v<Item, HobReport>) bytesShow = other && other->data != item->data;
  if (other && !bytesShow && description == Describe(*other))
    html.Element("span", fmt::format(" ({})", JsonLeafChangesText(DiffItemToJson(*other), DiffItemToJson(*item))),
                 {{"class", "quiet"}});
  // A HOB is its bytes: they fold under its description.
  if constexpr (std::is_same_v<Item, HobReport>) html.Raw(FoldedHexDump(fmt::format("{} bytes", item->data.size()), item->data));
  return html.Take();
}

template <typename Item>
void ListRows(HtmlBuilder& html, const std::vector<ListDifference<Item>>& entries) {
  for (const ListDifference<Item>& entry : entries) {
    DiffRowStart(html, entry.change);
    DiffSides(html, Side(entry.before), Side(entry.after, entry.before));
    html.Close("tr");
  }
}

template <typename Item>
void ListSection(std::vector<HtmlSection>& sections, const char* id, const char* title,
                 const std::vector<ListDifference<Item>>& entries) {
  if (entries.empty()) return;
  HtmlBuilder html;
  DiffTableStart(html);
  ListRows(html, entries);
  html.Close("table");
  sections.push_back({id, title, html.Take()});
}

// A value both boots have, as one "changed" row.
void ChangedValueRow(HtmlBuilder& html, const std::string& before, const std::string& after) {
  DiffRowStart(html, DiffChange::Changed);
  DiffSides(html, HtmlEscape(before), HtmlEscape(after));
  html.Close("tr");
}

std::string EcDigestSide(const std::optional<EcDigestReport>& digest) {
  if (!digest) return "(no EcServiceBlock)";
  std::string text = fmt::format("digest check: {}", EcDigestCheckText(digest->check));
  if (digest->tableLength) text += fmt::format(" (length 0x{:X})", *digest->tableLength);
  return text + fmt::format("; block's digest {}", HexBytes(digest->digest));
}

}  // namespace

void DiffRowStart(HtmlBuilder& html, DiffChange change) {
  const char* name = DiffChangeName(change);
  html.Open("tr", {{"class", name}}).Element("td", name);
}

void DiffSides(HtmlBuilder& html, std::string_view beforeMarkup, std::string_view afterMarkup) {
  html.Open("td", {{"class", "side-before"}}).Raw(beforeMarkup).Close("td");
  html.Open("td", {{"class", "side-after"}}).Raw(afterMarkup).Close("td");
}

void DiffTableStart(HtmlBuilder& html, std::string_view what) {
  html.Open("table", {{"class", "diff"}});
  html.Open("tr").Element("th", what).Element("th", "base boot (before)").Element("th", "other boot (after)").Close("tr");
}

namespace {

using DiffHtmlPrinter = void (*)(const ReportDiff& diff, std::vector<HtmlSection>& sections);

// The section's values no readable row speaks of, by their path in the boot report's JSON.
void SectionFieldRows(const ReportDiff& diff, ReportSectionId section, std::vector<HtmlSection>& sections) {
  HtmlBuilder html;
  bool any = false;
  for (const SectionFieldDifference& field : diff.sectionFields) {
    if (field.section != section) continue;
    if (!any) DiffTableStart(html, "value");
    any = true;
    html.Open("tr", {{"class", "changed"}}).Element("td", field.path);
    DiffSides(html, HtmlEscape(JsonLeafText(field.before)), HtmlEscape(JsonLeafText(field.after)));
    html.Close("tr");
  }
  if (!any) return;
  html.Close("table");
  const std::string key(SectionKey(section));
  sections.push_back({key + "-values", "Other values of " + key + " (by their keys in the JSON report)", html.Take()});
}

constexpr std::array<SectionPrinter<DiffHtmlPrinter>, ReportSections.size()> DiffHtmlSections = {{
    {ReportSectionId::Inputs, nullptr, NotComparedInputs},
    {ReportSectionId::Warnings,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "warnings", "Warnings (records a capacity cut short)", diff.warnings);
     }},
    {ReportSectionId::BootErrors,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "boot-errors", "Boot errors (stand-ins that could not do their part)", diff.bootErrors);
     }},
    {ReportSectionId::Policy,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       DiffPolicyHtml(diff, sections);
       ListSection(sections, "policy-changes", "Changes against the silicon defaults that the block fields do not show",
                   diff.policyChanges);
     }},
    {ReportSectionId::Statuses,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "statuses", "Statuses", diff.statuses);
     }},
    {ReportSectionId::Hook,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       if (!diff.hook) return;
       HtmlBuilder html;
       DiffTableStart(html);
       DiffRowStart(html, DiffChange::Changed);
       DiffSides(html, HtmlEscape(DescribeItem(diff.hook->before)), HtmlEscape(DescribeItem(diff.hook->after)));
       html.Close("tr").Close("table");
       sections.push_back({"hook", "PlatformHook", html.Take()});
     }},
    {ReportSectionId::Hobs,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "hobs", "HOBs created by the module", diff.hobs);
     }},
    {ReportSectionId::Ppis,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "ppis", "PPIs installed by the module", diff.ppis);
     }},
    {ReportSectionId::Notifications,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "notifications", "Notifications registered by the module", diff.notifications);
     }},
    {ReportSectionId::PcdWrites,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "pcd-writes", "PCD writes", diff.pcdWrites);
     }},
    {ReportSectionId::MsrWrites,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "msr-writes", "MSR writes", diff.msrWrites);
     }},
    {ReportSectionId::PostCodes,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "post-codes", "POST codes (port 0x80)", diff.postCodes);
     }},
    {ReportSectionId::DebugOutput,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "debug-output", "Debug output", diff.debugLines);
     }},
    {ReportSectionId::GuestErrors,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "guest-errors", "Accesses a real device would not accept", diff.guestErrors);
     }},
    {ReportSectionId::CacheMap, DiffCacheMapHtml},
    {ReportSectionId::Security, DiffSecurityHtml},
    {ReportSectionId::Lpc, DiffLpcHtml},
    {ReportSectionId::FlashProtection, DiffFlashProtectionHtml},
    {ReportSectionId::Gpio, DiffGpioHtml},
    {ReportSectionId::Logo, DiffLogoHtml},
    {ReportSectionId::RootPorts, DiffRootPortsHtml},
    {ReportSectionId::Microcode, DiffMicrocodeHtml},
    {ReportSectionId::Boot, DiffBootHtml},
    {ReportSectionId::PciInterrupts,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "pci-interrupts", "PCI interrupts (PchInterruptBlock)", diff.pciInterrupts);
     }},
    {ReportSectionId::Hda,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "hda", "Audio verb tables (PchHdaBlock)", diff.hda);
     }},
    {ReportSectionId::SubsystemIds,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       ListSection(sections, "subsystem-ids", "Subsystem IDs programmed (vendor:subsystem)", diff.subsystemIds);
     }},
    {ReportSectionId::Extraction,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       if (diff.extractionHandlers.empty() && diff.extractionCalls.empty()) return;
       HtmlBuilder html;
       DiffTableStart(html);
       ListRows(html, diff.extractionHandlers);
       ListRows(html, diff.extractionCalls);
       html.Close("table");
       sections.push_back({"extraction", "Section extraction (handlers, then the sections the PEI core opened)", html.Take()});
     }},
    {ReportSectionId::EcService,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       if (diff.ecCalls.empty() && !diff.ecDigest) return;
       HtmlBuilder html;
       DiffTableStart(html);
       ListRows(html, diff.ecCalls);
       if (diff.ecDigest) ChangedValueRow(html, EcDigestSide(diff.ecDigest->before), EcDigestSide(diff.ecDigest->after));
       html.Close("table");
       sections.push_back({"ec-service", "EC service (the silicon code's calls, the digest check)", html.Take()});
     }},
    {ReportSectionId::CrashLog,
     [](const ReportDiff& diff, std::vector<HtmlSection>& sections) {
       if (!diff.crashLogHob && diff.crashLogCopies.empty()) return;
       HtmlBuilder html;
       DiffTableStart(html);
       const auto made = [](bool hob) { return std::string(hob ? "CrashLogHob made" : "CrashLogHob not made"); };
       if (diff.crashLogHob) ChangedValueRow(html, made(diff.crashLogHob->before), made(diff.crashLogHob->after));
       ListRows(html, diff.crashLogCopies);
       html.Close("table");
       sections.push_back({"crash-log", "Crash log (CrashLogHob)", html.Take()});
     }},
    {ReportSectionId::Glance, nullptr, NotComparedGlance},
    {ReportSectionId::SecurityValues, nullptr, NotComparedSecurityValues},
    {ReportSectionId::Trace, nullptr, NotComparedTrace},
}};
static_assert(NamesEverySectionOnce(DiffHtmlSections), "the comparison page shows every compared section");

}  // namespace

std::string ReportDiffToHtml(const ReportDiff& diff) {
  std::vector<HtmlSection> sections{DiffInputsHtml(diff.inputs)};
  DiffSummaryHtml(diff, sections);
  if (diff.Empty()) return HtmlPage("peisim boot comparison", "The base boot against the other boot.", sections);
  for (const SectionPrinter<DiffHtmlPrinter>& section : DiffHtmlSections) {
    if (section.print != nullptr) section.print(diff, sections);
    SectionFieldRows(diff, section.section, sections);
  }
  return HtmlPage("peisim boot comparison",
                  "The base boot against the other boot: only what differs, the base boot on the left.", sections);
}

}  // namespace platform
