// The sections of the comparison page, each present only where the boots differ. Every section is
// a table of rows "change | before | after", the base boot on the left.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/html/html_page.h"
#include "platform/report/diff/report_diff.h"

namespace platform {

// A row's change as its class and its first cell: "removed", "added", "changed".
void DiffRowStart(HtmlBuilder& html, DiffChange change);
// The base boot's cell and the other boot's; an empty text is a side that lacks the item.
void DiffSides(HtmlBuilder& html, std::string_view beforeMarkup, std::string_view afterMarkup);
// The table's opening with its heading row; close it with Close("table").
void DiffTableStart(HtmlBuilder& html, std::string_view what = "");

// "holds" or "open" in its colour; "(not judged)" for a boot whose summary lacks the item.
std::string VerdictMarkup(std::optional<SecurityVerdict> verdict);

// The inputs of both boots and the summary, or that the boots do not differ: always there.
void DiffSummaryHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);  // id summary

// Each returns no section when its part of the comparison is empty.
void DiffPolicyHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);    // id policy
void DiffCacheMapHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);  // id cache-map
void DiffSecurityHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);         // id security
void DiffLpcHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);              // id lpc
void DiffFlashProtectionHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);  // id flash-protection
void DiffGpioHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);             // id gpio
void DiffLogoHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);             // id logo
void DiffRootPortsHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);        // id root-ports
void DiffMicrocodeHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);        // id microcode
void DiffBootHtml(const ReportDiff& diff, std::vector<HtmlSection>& sections);             // id boot

}  // namespace platform
