// The sections of the boot report's page, one file each (*_html.cpp); report_html puts them in the
// order of the page.
#pragma once

#include "platform/report/model/boot_report.h"
#include "platform/report/html/html_page.h"

namespace platform {

HtmlSection GlanceHtml(const BootReport& report);  // id glance
HtmlSection SecurityHtml(const SecurityReport& security);  // id security
HtmlSection CacheMapHtml(const BootReport& report);  // id cache-map
HtmlSection PolicyHtml(const PolicyReport& policy);  // id policy
HtmlSection GpioHtml(const GpioReport& gpio);        // id gpio
HtmlSection LpcHtml(const LpcDecodeReport& lpc);     // id lpc
HtmlSection RootPortsHtml(const std::vector<RootPortReport>& ports);  // id root-ports
HtmlSection HdaHtml(const HdaReport& hda);           // id hda
HtmlSection LogoHtml(const std::optional<LogoReport>& logo);  // id logo
HtmlSection HobsHtml(const BootReport& report);      // id hobs
HtmlSection PpisHtml(const std::vector<PpiReport>& ppis);  // id ppis
HtmlSection NotificationsHtml(const std::vector<NotificationReport>& notifications);  // id notifications
HtmlSection PcdWritesHtml(const std::vector<PcdWriteReport>& writes);  // id pcd-writes
HtmlSection MsrWritesHtml(const std::vector<MsrWriteReport>& writes);  // id msr-writes
HtmlSection DebugOutputHtml(const std::vector<std::string>& lines);    // id debug-output
HtmlSection BoardInputsHtml(const BoardInputsReport& inputs);  // id board-inputs
HtmlSection TraceHtml(const std::vector<std::string>& trace);          // id trace

}  // namespace platform
