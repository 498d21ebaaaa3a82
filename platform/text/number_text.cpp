#include "platform/text/number_text.h"

#include <fmt/format.h>

namespace platform {

namespace {

int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < static_cast<int>(base) ? value : -1;
}

unsigned SuffixShift(char c) {
  switch (c) {
    case 'k': case 'K': return 10;
    case 'm': case 'M': return 20;
    case 'g': case 'G': return 30;
    default: return 0;
  }
}

}  // namespace

ParsedNumber ParseNumber(std::string_view text) {
  unsigned base = 10;
  std::string_view digits = text;
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return {0, base == 16 ? "has no hex digits after 0x" : "is empty"};
  uint64_t value = 0;
  for (char c : digits) {
    int digit = DigitValue(c, base);
    if (digit < 0) return {0, base == 16 ? "is not a hex number" : "is not a number (decimal or 0x-hex)"};
    // Tested before multiplying, since the product would wrap: after 1844674407370955161 a decimal
    // digit 5 still fits, a 6 does not.
    if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / base) return {0, "does not fit in 64 bits"};
    value = value * base + static_cast<uint64_t>(digit);
  }
  return {value, {}};
}

ParsedNumber ParseSizeNumber(std::string_view text) {
  const unsigned shift = text.empty() ? 0 : SuffixShift(text.back());
  if (shift == 0) return ParseNumber(text);
  const ParsedNumber number = ParseNumber(text.substr(0, text.size() - 1));
  if (!number.problem.empty()) return number;
  // Bits that the shift would push out must be zero; for K these are the top 10. Shift 0 has
  // returned above, so the count stays below 64.
  if ((number.value >> (64 - shift)) != 0) return {0, "does not fit in 64 bits"};
  return {number.value << shift, {}};
}

std::string Hex(uint64_t value) { return fmt::format("0x{:X}", value); }

std::string FixedHex(uint64_t value, int digits) { return fmt::format("0x{:0{}X}", value, digits); }

}  // namespace platform
