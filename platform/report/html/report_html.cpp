#include "platform/report/html/report_html.h"

#include "platform/report/html/report_html_sections.h"
#include "platform/report/html/inputs_html.h"

namespace platform {

std::string ReportToHtml(const BootReport& report) {
  // What a reader comes for first: how the boot went and what it left open; then the maps and
  // tables of the board; then the boot's records in full.
  std::vector<HtmlSection> sections = {
      InputsHtml(report.inputs),
      GlanceHtml(report),
      SecurityHtml(report.security),
      CacheMapHtml(report),
      PolicyHtml(report.policy),
      GpioHtml(report.gpio),
      LpcHtml(report.lpc),
      RootPortsHtml(report.rootPorts),
      HdaHtml(report.hda),
      LogoHtml(report.logo),
  };
  for (HtmlSection& section : BoardStepsHtml(report)) sections.push_back(std::move(section));
  sections.push_back(HobsHtml(report));
  sections.push_back(PpisHtml(report.ppis));
  sections.push_back(NotificationsHtml(report.notifications));
  for (HtmlSection& section : BootLogHtml(report)) sections.push_back(std::move(section));
  return HtmlPage("peisim boot report", "What one boot of the board left behind at the end of PEI.", sections);
}

}  // namespace platform
