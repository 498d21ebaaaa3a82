#include <fmt/format.h>

#include "platform/board/root_port_form.h"
#include "platform/report/html/report_html_sections.h"
#include "platform/report/text/root_port_text.h"

namespace platform {

HtmlSection RootPortsHtml(const std::vector<RootPortReport>& ports) {
  HtmlBuilder html;
  if (ports.empty()) html.Raw(Quiet("(no root ports)"));
  html.Open("table");
  TableHeading(html, {"port", "where", "link", "flag in PchRootPortBlock", "device behind it", "link checks"});
  for (const RootPortReport& port : ports) {
    html.Open("tr").Element("td", fmt::format("{}", port.port));
    if (!port.present) {
      html.Element("td", "not on the board", {{"class", "quiet"}}).Element("td", "").Element("td", "").Element("td", "").Element("td", "");
      html.Close("tr");
      continue;
    }
    html.Element("td", fmt::format("0:28.{}", port.function), {{"class", "num"}});
    html.Element("td", RootPortLinkName(port.link));
    html.Element("td", port.flag ? fmt::format("{}", *port.flag) : "(no block)");
    html.Element("td", port.endpoint ? RootPortEndpointText(*port.endpoint) : "");
    html.Open("td");
    if (port.checks.empty()) html.Element("span", "not checked", {{"class", "quiet"}});
    for (const RootPortCheckReport& check : port.checks)
      html.Element("div", fmt::format("bus {}: found {}, {}.{:03} ms{}", check.bus, RootPortFindingName(check.found),
                                      check.costUs / 1000, check.costUs % 1000,
                                      check.returned ? "" : " (bus numbers still lent)"),
                   {{"class", check.returned ? "" : "bad"}});
    html.Close("td").Close("tr");
  }
  html.Close("table");
  return {"root-ports", "PCI Express root ports", html.Take()};
}

}  // namespace platform
