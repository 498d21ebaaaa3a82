// Numbers as people write them in --set options, scenario files and peisim's arguments, and as
// messages and reports write them back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct ParsedNumber {
  uint64_t value = 0;
  std::string_view problem;  // empty when the text is a number
};

// Decimal or 0x-hex, no sign, at most 64 bits.
[[nodiscard]] ParsedNumber ParseNumber(std::string_view text);
// The same, optionally followed by K, M or G (binary multiples: 1K = 1024), as sizes and addresses
// are written on a command line ("8M", "0x10K"). A trailing hex digit is a digit, never a suffix.
[[nodiscard]] ParsedNumber ParseSizeNumber(std::string_view text);

// "0x2E": 0x-prefixed upper-case hexadecimal, as messages and reports give offsets, addresses and
// register values.
std::string Hex(uint64_t value);
// "0x0000002E": the same, zero-padded to the digits of the field that holds the value (2 a byte,
// 4 a word, 8 a dword, 16 a qword), as the JSON reports give every number of a known width.
std::string FixedHex(uint64_t value, int digits);

}  // namespace platform
