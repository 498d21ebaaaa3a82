#include "platform/report/html/report_html_sections.h"

namespace platform {

HtmlSection SecurityHtml(const SecurityReport& security) {
  HtmlBuilder html;
  if (security.items.empty()) {
    html.Raw(Quiet("no items"));
    return {"security", "Security summary", html.Take()};
  }
  html.Open("table");
  TableHeading(html, {"verdict", "item", "reason", "deciding values"});
  for (const SecurityItemReport& item : security.items) {
    const char* verdict = SecurityVerdictName(item.verdict);
    html.Open("tr", {{"id", "security-" + item.key}});
    html.Element("td", verdict, {{"class", verdict}});
    html.Element("td", item.title).Element("td", item.reason).Open("td");
    for (const SecurityValueReport& value : item.deciding)
      html.Open("div").Element("code", value.name).Text(" = ").Element("code", value.value).Close("div");
    html.Close("td").Close("tr");
  }
  html.Close("table");
  return {"security", "Security summary", html.Take()};
}

}  // namespace platform
