/*
 * Turns the board-related parts of a report comparison into HTML sections. Each function looks at
 * its own part of the diff and appends one finished section, or nothing when that part holds no
 * difference, so the order of the calls sets the order on the page. Values reach DiffSides as
 * ready markup, which is why plain text is escaped before it is passed there.
 */
#include <fmt/format.h>

#include "platform/report/html/blt_png.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/text/logo_text.h"
#include "platform/report/text/lpc_text.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/diff/report_diff_html_sections.h"
#include "platform/report/text/report_item_text.h"
#include "platform/report/text/root_port_text.h"
#include "platform/report/text/security_text.h"
#include "platform/text/base64_text.h"

namespace platform {
namespace {

// One "changed" row of two plain texts.
void ChangedRow(HtmlBuilder& html, std::string_view what, const std::string& before, const std::string& after) {
  html.Open("tr", {{"class", "changed"}}).Element("td", what);
  DiffSides(html, HtmlEscape(before), HtmlEscape(after));
  html.Close("tr");
}

// Gives one side of the logo row as markup, which DiffSides must receive without further escaping.
std::string LogoSide(const std::optional<LogoReport>& logo) {
  HtmlBuilder html;
  if (!logo) {
    html.Text("(no SaGraphicsBlock)");
    return html.Take();
  }
  html.Element("div", LogoSummary(*logo));
  // When the pixels can't be encoded as a PNG, the side shows the summary alone. The image is
  // embedded as a data URI, so the page needs no separate image file.
  if (const std::optional<std::string> png = EncodeBltAsPng(logo->pixels, logo->width, logo->height)) {
    const std::string source = "data:image/png;base64," + Base64(*png);
    html.Open("img", {{"class", "logo"}, {"src", source}, {"alt", "the BLT buffer of this boot"}});
  }
  return html.Take();
}

}  // namespace

void DiffLpcHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  if (!diff.lpc.empty()) {
    HtmlBuilder html;
    DiffTableStart(html, "register");
    for (const LpcRegisterDifference& reg : diff.lpc) {
      // The index selects the label, the register's width in bytes for the value's text, and the
      // meaning printed after it.
      const LpcRegisterName name = LpcRegisterNameAt(reg.index);
      ChangedRow(html, name.label, LpcRegisterText(reg.before, name.bytes) + "  " + LpcRegisterMeaning(reg.index, reg.before),
                 LpcRegisterText(reg.after, name.bytes) + "  " + LpcRegisterMeaning(reg.index, reg.after));
    }
    html.Close("table");
    sections.push_back({"lpc", "LPC decodes (bridge 0:31:0, copy behind port 0x88)", html.Take()});
  }
}

void DiffFlashProtectionHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  if (!diff.flashRanges.empty()) {
    HtmlBuilder html;
    DiffTableStart(html, "range");
    // A boot without the block has no range to show, so its side says so instead of staying blank.
    const auto side = [](const std::optional<FlashRangeReport>& range) {
      return range ? FlashRangeText(*range) : std::string("(no PchFlashProtectBlock)");
    };
    for (const FlashRangeDifference& range : diff.flashRanges)
      ChangedRow(html, fmt::format("{}", range.index), side(range.before), side(range.after));
    html.Close("table");
    sections.push_back({"flash-protection", "Flash protected ranges (PchFlashProtectBlock)", html.Take()});
  }
}

void DiffGpioHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  // Pads and lock counts differ independently: either one opens the section, and each gets its own
  // table.
  if (diff.gpioPads.empty() && !diff.gpioLocks) return;
  HtmlBuilder html;
  if (diff.gpioLocks) {
    html.Open("table", {{"class", "diff"}});
    ChangedRow(html, "lock counts", DescribeItem(diff.gpioLocks->before), DescribeItem(diff.gpioLocks->after));
    html.Close("table");
  }
  if (!diff.gpioPads.empty()) {
    DiffTableStart(html);
    for (const ListDifference<GpioPadReport>& pad : diff.gpioPads) {
      // The change kind is passed on to the row. A pad listed by only one boot leaves the other
      // side empty, since a pad is listed only when it changed since power-on.
      DiffRowStart(html, pad.change);
      DiffSides(html, pad.before ? HtmlEscape(DescribeItem(*pad.before)) : "",
                pad.after ? HtmlEscape(DescribeItem(*pad.after)) : "");
      html.Close("tr");
    }
    html.Close("table");
  }
  sections.push_back({"gpio", "GPIO pads (changed since power-on) and lock counts", html.Take()});
}

void DiffLogoHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  if (diff.logo) {
    HtmlBuilder html;
    DiffTableStart(html);
    html.Open("tr", {{"class", "changed"}}).Element("td", "changed");
    DiffSides(html, LogoSide(diff.logo->before), LogoSide(diff.logo->after));
    html.Close("tr").Close("table");
    // Said in words because the summaries and even the images may look alike. With a logo missing
    // on one side there is nothing to compare, and the row already shows that.
    if (diff.logo->before && diff.logo->after && !SameLogoPixels(*diff.logo->before, *diff.logo->after))
      html.Element("p", "the pixels differ");
    sections.push_back({"logo", "Boot logo (SaGraphicsBlock)", html.Take()});
  }
}

void DiffRootPortsHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  if (!diff.rootPorts.empty()) {
    HtmlBuilder html;
    DiffTableStart(html, "port");
    // A port difference always has both sides, so the port number can be taken from the one
    // before.
    for (const ValueDifference<RootPortReport>& port : diff.rootPorts)
      ChangedRow(html, fmt::format("{}", port.before.port), RootPortLine(port.before), RootPortLine(port.after));
    html.Close("table");
    sections.push_back({"root-ports", "PCI Express root ports", html.Take()});
  }
}

void DiffMicrocodeHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  // The patch and the power HOB share one table, and a row appears only for the one that differs.
  if (diff.microcodePatch || diff.cpuPowerInfo) {
    HtmlBuilder html;
    DiffTableStart(html);
    if (diff.microcodePatch)
      ChangedRow(html, "patch", DescribeMicrocodePatch(diff.microcodePatch->before),
                 DescribeMicrocodePatch(diff.microcodePatch->after));
    if (diff.cpuPowerInfo)
      ChangedRow(html, "CpuPowerInfoHob", DescribeCpuPowerInfo(diff.cpuPowerInfo->before),
                 DescribeCpuPowerInfo(diff.cpuPowerInfo->after));
    html.Close("table");
    sections.push_back({"microcode", "Microcode patch and processor power (CpuPowerInfoHob)", html.Take()});
  }
}

void DiffBootHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  // Time and stack depth are tested separately, so a boot that differs in time alone gets a single
  // row.
  if (diff.timeUs || diff.stackBytes) {
    HtmlBuilder html;
    DiffTableStart(html);
    if (diff.timeUs)
      ChangedRow(html, "virtual time", fmt::format("{} us", diff.timeUs->before), fmt::format("{} us", diff.timeUs->after));
    if (diff.stackBytes)
      ChangedRow(html, "deepest stack use", fmt::format("{} bytes", diff.stackBytes->before),
                 fmt::format("{} bytes", diff.stackBytes->after));
    html.Close("table");
    sections.push_back({"boot", "Boot", html.Take()});
  }
}

// Each item as both boots judge it, its verdict in colour, then a row per deciding value that
// differs: the same values the text comparison lists under the item.
void DiffSecurityHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections) {
  if (diff.security.empty()) return;
  HtmlBuilder html;
  DiffTableStart(html, "item");
  // The verdict is already markup, so only the key and the reason are escaped. An item found in
  // one boot alone gets a note on the other side.
  const auto side = [](const std::optional<SecurityItemReport>& item) {
    if (!item) return HtmlEscape("(not in this boot's summary)");
    return VerdictMarkup(item->verdict) + HtmlEscape(fmt::format(" {}: {}", item->key, item->reason));
  };
  // The note for a missing value depends on the side: a value absent before is newly named, one
  // absent after has been dropped.
  const auto value = [](const std::optional<std::string>& text, const char* absent) {
    return text ? HtmlEscape(*text) : Quiet(absent);
  };
  for (const SecurityItemDifference& item : diff.security) {
    html.Open("tr", {{"class", "changed"}}).Element("td", item.key);
    DiffSides(html, side(item.before), side(item.after));
    html.Close("tr");
    // The item's row shows the key and reason but not the title, so a changed title needs a row of
    // its own. Both boots must have the item, or there are no two titles to compare.
    if (item.before && item.after && item.before->title != item.after->title) {
      html.Open("tr", {{"class", "changed deciding"}}).Element("td", "title");
      DiffSides(html, HtmlEscape(item.before->title), HtmlEscape(item.after->title));
      html.Close("tr");
    }
    // These rows carry the extra class "deciding", which sets them apart from the item's row above
    // them.
    for (const SecurityValueDifference& changed : item.values) {
      html.Open("tr", {{"class", "changed deciding"}}).Element("td", changed.name);
      DiffSides(html, value(changed.before, "(not named before)"), value(changed.after, "(no longer named)"));
      html.Close("tr");
    }
  }
  html.Close("table");
  sections.push_back({"security", "Security", html.Take()});
}

}  // namespace platform
