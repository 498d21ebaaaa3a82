/*
 * Reads decimal, 0x-hex and unit-suffixed numbers and writes hex. ParseByteCount strips the unit,
 * lets ParseNumber read the rest and scales the result. Problems are string literals phrased to
 * follow the quoted text, so they stay valid after the input is gone.
 */
#include "platform/board/number_text.h"

#include <fmt/format.h>

namespace platform {

namespace {

int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // A letter in a decimal number has a value of 10 or more and becomes -1 here.
  return value < static_cast<int>(base) ? value : -1;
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
    // Tested before multiplying, since the product could wrap: after 1844674407370955161 a decimal
    // 5 still fits, a 6 does not.
    if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / base) return {0, "does not fit in 64 bits"};
    value = value * base + static_cast<uint64_t>(digit);
  }
  return {value, {}};
}

ParsedNumber ParseByteCount(std::string_view text) {
  unsigned shift = 0;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K': case 'k': shift = 10; break;
      case 'M': case 'm': shift = 20; break;
      case 'G': case 'g': shift = 30; break;
      default: break;
    }
  }
  // K, M and G are no hex digits, so a unit never takes a digit from a hex number.
  if (shift != 0) text.remove_suffix(1);
  // A unit alone, such as "K", leaves no text and is reported as empty.
  ParsedNumber parsed = ParseNumber(text);
  if (!parsed.problem.empty()) return parsed;
  // Refuses values whose top bits the shift would drop.
  if (parsed.value > (UINT64_MAX >> shift)) return {0, "does not fit in 64 bits"};
  parsed.value <<= shift;
  return parsed;
}

// The format yields "0X2E"; only the prefix letter is lowered.
std::string HexText(uint64_t value) { return fmt::format("{:#X}", value).replace(1, 1, "x"); }

}  // namespace platform
