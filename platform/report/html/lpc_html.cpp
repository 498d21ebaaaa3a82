/*
 * Lists each reported LPC decode register with the value in the bridge, the value in its copy and
 * what it opens. Names, values and meanings are all fetched by the same index, which keeps a row
 * consistent. Values that disagree are marked in the copy's cell.
 */
#include "platform/report/text/lpc_text.h"
#include "platform/report/html/report_html_sections.h"

namespace platform {

HtmlSection LpcHtml(const LpcDecodeReport& lpc) {
  HtmlBuilder html;
  html.Element("p", "The decode registers of the LPC bridge at 0:31:0 beside their copy behind port 0x88; a copy "
                    "that disagrees decodes differently for the processor.");
  html.Open("table");
  TableHeading(html, {"register", "bridge", "copy", "opens"});
  for (unsigned i = 0; i < LpcReportedRegisters; ++i) {
    const LpcRegisterName name = LpcRegisterNameAt(i);
    const LpcRegisterReport& reg = LpcRegisterAt(lpc, i);
    // The hex width follows the register's size in bytes. An absent value is told in words, so it
    // cannot be taken for a zero.
    const auto side = [&name](const std::optional<uint32_t>& value) {
      return value ? LpcRegisterHex(*value, name.bytes) : std::string("not on the board");
    };
    // Both values must be present to differ; a register with one side missing is not marked.
    const bool differs = reg.pci && reg.mirror && *reg.pci != *reg.mirror;
    html.Open("tr", {{"class", differs ? "differs" : ""}}).Element("td", name.label);
    html.Element("td", side(reg.pci), {{"class", "num"}});
    html.Element("td", side(reg.mirror), {{"class", differs ? "num bad" : "num"}});
    html.Element("td", LpcRegisterMeaning(i, reg)).Close("tr");
  }
  html.Close("table");
  return {"lpc", "LPC decodes", html.Take()};
}

}  // namespace platform
