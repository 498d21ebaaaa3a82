// The words of every command's --format, so that boot, diff and mtrr name a format alike and the
// completion script offers the same words for each.
#pragma once

#include <string>
#include <vector>

namespace peisim {

inline constexpr const char* TextFormat = "text";
inline constexpr const char* JsonFormat = "json";
inline constexpr const char* HtmlFormat = "html";

// The reports of a boot and of a comparison: for people, for machines, and as a page.
inline std::vector<std::string> ReportFormats() { return {TextFormat, JsonFormat, HtmlFormat}; }
// Output that is a table of numbers (peisim mtrr) has no page.
inline std::vector<std::string> DataFormats() { return {TextFormat, JsonFormat}; }

}  // namespace peisim
