// Small pieces of text that every printer of reports and report comparisons shares.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

#include "module/pi/efi_types.h"

namespace platform {

// 0x-prefixed upper-case hexadecimal, as reports give addresses, MSR values and offsets.
std::string Hex(uint64_t value);
// Lower-case hexadecimal of every byte, as reports give HOB data and policy blocks.
std::string HexBytes(const std::vector<uint8_t>& bytes);

// One line of a text report.
template <typename... Args>
void Line(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
  fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
  out += '\n';
}

// Sixteen bytes a line, each line starting with the indent and the offset.
std::string HexDump(const std::vector<uint8_t>& bytes, const char* indent);
// "Name (GUID)", or the GUID alone when it has no known name.
std::string Named(const std::string& name, const EFI_GUID& guid);

// A titled section of a text report, set apart by an empty line.
void Section(std::string& out, const char* title);

}  // namespace platform
