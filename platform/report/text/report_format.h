// The layout of text reports: lines and sections. The names and numbers in them come from
// platform/text.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/guid_text.h"
#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {

// One line of a text report.
template <typename... Args>
void Line(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
  fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
  out += '\n';
}

// FixedHex(value, digits) appended: "0x" and upper-case hex, zero-padded to digits, for the lines
// a report prints many of.
void AppendFixedHex(std::string& out, uint64_t value, int digits);

// A titled section of a text report, set apart by an empty line.
void Section(std::string& out, const char* title);

}  // namespace platform
