/*
 * Draws the tables of what the module left for later phases: its HOBs, the PPIs it installed and
 * the notifications it registered. For a HOB, the name is looked up in a small table of known
 * ones; a match puts the decoded view and a link before the folded bytes, no match leaves just the
 * bytes. The decoded views are made from the whole BootReport, not from the HOB's own bytes. An
 * empty list prints "(none)" above a table that has only its heading.
 */
#include <fmt/format.h>

#include <string_view>

#include "module/pi/pei_services_table.h"
#include "platform/report/text/crash_log_text.h"
#include "platform/report/text/extraction_text.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/html/report_html_sections.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

// The HOBs the report decodes: their decoded view is shown open in the list, with a link to the
// section it belongs to, and the bytes folded; a HOB that nothing decodes shows its bytes folded.
std::string ExtractionView(const BootReport& report) { return TextLines(ExtractionToText(report.extraction)); }
std::string CrashLogView(const BootReport& report) { return TextLines(CrashLogToText(report.crashLog)); }
std::string PowerInfoView(const BootReport& report) {
  HtmlBuilder html;
  html.Element("pre", DescribeCpuPowerInfo(report.microcode.powerInfoHob));
  return html.Take();
}
// One line for each entry with at least one nonzero mask, such as "group 3 register 1:
// configuration 0x00000010, output 0x00000000". A missing HOB counts as an empty list, so it ends
// in the same "(no entry unlocks anything)" as a HOB full of zeros.
std::string UnlockView(const BootReport& report) {
  std::string lines;
  for (const GpioUnlockEntryReport& entry : report.gpio.unlockHob.value_or(std::vector<GpioUnlockEntryReport>{})) {
    if (entry.configUnlock == 0 && entry.outputUnlock == 0) continue;
    // registerIndex is read on the strength of group alone, so the two must be set together.
    lines += entry.group ? fmt::format("group {} register {}", *entry.group, *entry.registerIndex) : "past the table";
    lines += fmt::format(": configuration 0x{:08X}, output 0x{:08X}\n", entry.configUnlock, entry.outputUnlock);
  }
  HtmlBuilder html;
  html.Element("pre", lines.empty() ? "(no entry unlocks anything)\n" : lines);
  return html.Take();
}

struct DecodedHob {
  std::string_view name;
  // The id of the section without its '#'. It must equal the id that section is given, or the link
  // leads nowhere.
  std::string_view section;
  std::string (*view)(const BootReport&);
};
// The two extraction HOBs share one view, so each of their rows shows the whole extraction text.
constexpr DecodedHob DecodedHobs[] = {
    {"ExtractHandlerRegistry", "extraction", ExtractionView},
    {"LzmaSectionGuid", "extraction", ExtractionView},
    {"GpioUnlockHob", "gpio", UnlockView},
    {"CrashLogHob", "crash-log", CrashLogView},
    {"CpuPowerInfoHob", "microcode", PowerInfoView},
};

// Matches the whole name and returns a pointer into the constant table, which stays valid for the
// whole run. An unnamed HOB matches nothing and gives null.
const DecodedHob* DecodedViewOf(const HobReport& hob) {
  for (const DecodedHob& decoded : DecodedHobs)
    if (hob.name == decoded.name) return &decoded;
  return nullptr;
}

}  // namespace

HtmlSection HobsHtml(const BootReport& report) {
  HtmlBuilder html;
  if (report.hobs.empty()) html.Raw(Quiet("(none)"));
  html.Open("table");
  TableHeading(html, {"type", "length", "name", "data"});
  for (const HobReport& hob : report.hobs) {
    html.Open("tr").Element("td", fmt::format("{}", hob.type)).Element("td", fmt::format("{}", hob.length));
    html.Open("td");
    // A HOB without a GUID leaves this cell empty; "(unnamed)" is for one that has a GUID but no
    // name.
    if (hob.guid) html.Element("span", hob.name.empty() ? "(unnamed)" : hob.name).Element("span", GuidText(*hob.guid), {{"class", "guid"}});
    html.Close("td").Open("td");
    const DecodedHob* decoded = DecodedViewOf(hob);
    const std::string bytes = fmt::format("{} bytes", hob.data.size());
    if (decoded != nullptr) {
      const std::string target = "#" + std::string(decoded->section);
      // The view is finished markup, hence Raw. The link text is the target without its '#':
      // "#gpio" is shown as "gpio".
      html.Raw(decoded->view(report)).Text("decoded in ").Element("a", target.substr(1), {{"href", target}});
      html.Raw(FoldedHexDump(bytes, hob.data));
    } else {
      html.Raw(FoldedHexDump(bytes + ", not decoded", hob.data));
    }
    for (const CodeReference& code : hob.codeReferences) html.Element("p", CodeReferenceNote(code));
    html.Close("td").Close("tr");
  }
  html.Close("table");
  return {"hobs", "HOBs created by the module", html.Take()};
}

HtmlSection PpisHtml(const std::vector<PpiReport>& ppis) {
  HtmlBuilder html;
  if (ppis.empty()) html.Raw(Quiet("(none)"));
  html.Open("table");
  TableHeading(html, {"name", "GUID"});
  for (const PpiReport& ppi : ppis) TableRow(html, {ppi.name.empty() ? "-" : ppi.name, GuidText(ppi.guid)});
  html.Close("table");
  return {"ppis", "PPIs installed by the module", html.Take()};
}

HtmlSection NotificationsHtml(const std::vector<NotificationReport>& notifications) {
  HtmlBuilder html;
  if (notifications.empty()) html.Raw(Quiet("(none)"));
  html.Open("table");
  TableHeading(html, {"PPI", "GUID", "callback", "mode"});
  // The dispatch flag alone decides the mode; every other combination of flags reads as
  // "callback".
  for (const NotificationReport& n : notifications)
    TableRow(html, {n.name.empty() ? "-" : n.name, GuidText(n.guid), n.callback,
                    (n.flags & EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH) != 0 ? "dispatch" : "callback"});
  html.Close("table");
  return {"notifications", "Notifications registered by the module", html.Take()};
}

}  // namespace platform
