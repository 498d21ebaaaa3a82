#include "platform/board/form_hex_bytes.h"

#include <fmt/format.h>

#include <string>

#include "platform/board/form_number.h"
#include "platform/board/input_error.h"

namespace platform {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<uint8_t> FormHexBytes(std::string_view text, size_t most, std::string_view what) {
  const auto refuse = [&](const std::string& reason) {
    throw InputError(what.empty() ? reason : fmt::format("{}: {}", what, reason));
  };
  text = FormTrim(text);
  if (text.starts_with("0x") || text.starts_with("0X"))
    refuse("write the bytes as pairs of hex digits in memory order, without 0x");
  if (text.size() % 2 != 0) refuse(fmt::format("odd number of hex digits ({})", text.size()));
  if (text.size() / 2 > most) refuse(fmt::format("more than {} bytes", most));
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) refuse(fmt::format("'{}' is not a pair of hex digits", text.substr(i, 2)));
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace platform
