/*
 * Renders bytes as one unbroken hexadecimal string or as an indented dump; empty input gives empty
 * text in both.
 */
#include "platform/text/hex_text.h"

#include <fmt/format.h>

namespace platform {

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) fmt::format_to(std::back_inserter(text), "{:02x}", byte);
  return text;
}

std::string HexDump(const std::vector<uint8_t>& bytes, const char* indent) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 16) {
    fmt::format_to(std::back_inserter(text), "{}{:04X}:", indent, i);
    // The last line may be short: 18 bytes give a line at 0000 with 16 bytes and one at 0010 with
    // two.
    for (size_t j = i; j < bytes.size() && j < i + 16; ++j) fmt::format_to(std::back_inserter(text), " {:02X}", bytes[j]);
    text += '\n';
  }
  return text;
}

}  // namespace platform
