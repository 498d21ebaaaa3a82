// The words of every command's --format, so that boot, diff, mtrr and sweep name a format alike and the
// completion script offers the same words for each.
#pragma once

#include <string>
#include <vector>

namespace peisim {

inline constexpr const char* TextFormat = "text";
inline constexpr const char* JsonFormat = "json";
inline constexpr const char* HtmlFormat = "html";
inline constexpr const char* CsvFormat = "csv";

// The reports of a boot and of a comparison: for people, for machines, and as a page.
inline std::vector<std::string> ReportFormats() { return {TextFormat, JsonFormat, HtmlFormat}; }
// Output that is a table of numbers (peisim mtrr) has no page.
inline std::vector<std::string> DataFormats() { return {TextFormat, JsonFormat}; }
// A sweep's results are rows as well: one per changed thing, for a spreadsheet.
inline std::vector<std::string> TableFormats() { return {TextFormat, JsonFormat, CsvFormat}; }

}  // namespace peisim
