#include "platform/report/json/json_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>

#include <fmt/format.h>

#include "platform/board/input_error.h"

namespace platform {
namespace {

constexpr size_t Indent = 2;  // dump(2)

// What a byte turns into inside a string: 0 for itself, else the letter after the backslash ('u'
// for \u00xx), or 'x' for a byte past ASCII, which the library escapes.
constexpr std::array<char, 256> Escapes = [] {
  std::array<char, 256> escapes{};
  for (int c = 0; c < 0x20; ++c) escapes[c] = 'u';
  for (int c = 0x80; c < 0x100; ++c) escapes[c] = 'x';
  escapes['\b'] = 'b';
  escapes['\t'] = 't';
  escapes['\n'] = 'n';
  escapes['\f'] = 'f';
  escapes['\r'] = 'r';
  escapes['"'] = '"';
  escapes['\\'] = '\\';
  return escapes;
}();

constexpr char LowerHexDigits[] = "0123456789abcdef";
constexpr char UpperHexDigits[] = "0123456789ABCDEF";

// A separator, a line break and the indent of a deep level, cut to the length a line needs: most
// lines take one append.
constexpr std::string_view LineStarts =
    ",\n                                                                "
    "                                                                ";

bool IsPlain(std::string_view text) {
  for (char c : text)
    if (Escapes[static_cast<unsigned char>(c)] != 0) return false;
  return true;
}

}  // namespace

void JsonWriter::NextLine() {
  char& filled = filled_.back();
  const size_t indent = filled_.size() * Indent;
  std::string_view start = filled ? LineStarts : LineStarts.substr(1);
  filled = 1;
  const size_t breakSize = start.size() - (LineStarts.size() - 2);  // ",\n" or "\n"
  if (breakSize + indent <= start.size()) {
    out_.append(start.data(), breakSize + indent);
  } else {
    out_.append(start.data(), breakSize);
    out_.append(indent, ' ');
  }
}

void JsonWriter::StartValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!filled_.empty()) NextLine();
}

void JsonWriter::Close(char bracket) {
  const bool filled = filled_.back() != 0;
  filled_.pop_back();
  if (filled) {
    const size_t indent = filled_.size() * Indent;
    const std::string_view start = LineStarts.substr(1);
    if (1 + indent <= start.size()) {
      out_.append(start.data(), 1 + indent);
    } else {
      out_ += '\n';
      out_.append(indent, ' ');
    }
  }
  out_ += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
  StartValue();
  out_ += '{';
  filled_.push_back(0);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  StartValue();
  out_ += '[';
  filled_.push_back(0);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  afterKey_ = true;
  char& filled = filled_.back();
  const size_t indent = filled_.size() * Indent;
  char line[160];
  const size_t lineSize = (filled ? 2 : 1) + indent + key.size() + 4;
  if (lineSize <= sizeof line && indent <= LineStarts.size() - 2 && IsPlain(key)) {
    // The common case in one append: the line break, the indent and the key.
    const std::string_view start = filled ? LineStarts : LineStarts.substr(1);
    char* at = std::copy_n(start.data(), (filled ? 2 : 1) + indent, line);
    *at++ = '"';
    at = std::copy_n(key.data(), key.size(), at);
    *at++ = '"';
    *at++ = ':';
    *at++ = ' ';
    filled = 1;
    out_.append(line, lineSize);
    return *this;
  }
  NextLine();
  Escaped(key);
  out_.append(": ", 2);
  return *this;
}

JsonWriter& JsonWriter::Value(std::nullptr_t) {
  StartValue();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::Value(bool value) {
  StartValue();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Value(std::string_view text) {
  StartValue();
  Escaped(text);
  return *this;
}

JsonWriter& JsonWriter::Signed(int64_t number) {
  StartValue();
  char digits[24];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  return *this;
}

JsonWriter& JsonWriter::Unsigned(uint64_t number) {
  StartValue();
  char digits[24];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  return *this;
}

JsonWriter& JsonWriter::HexValue(uint64_t value, int digits) {
  StartValue();
  // Digits in halves: 64-bit shifts are slow on IA-32, and most values are dwords.
  const auto high = static_cast<uint32_t>(value >> 32);
  const auto low = static_cast<uint32_t>(value);
  const int needed = high != 0 ? 8 + static_cast<int>(std::bit_width(high) + 3) / 4
                               : std::max(1, static_cast<int>(std::bit_width(low) + 3) / 4);
  const int shown = std::max(needed, digits);
  char text[64];
  char* at = text;
  *at++ = '"';
  *at++ = '0';
  *at++ = 'x';
  if (shown > 16) {  // wider than a qword: zeros first
    out_.append(text, 3).append(static_cast<size_t>(shown - 16), '0');
    at = text;
  }
  for (int digit = std::min(shown, 16) - 1; digit >= 8; --digit) *at++ = UpperHexDigits[(high >> (4 * (digit - 8))) & 0xF];
  for (int digit = std::min(shown, 8) - 1; digit >= 0; --digit) *at++ = UpperHexDigits[(low >> (4 * digit)) & 0xF];
  *at++ = '"';
  out_.append(text, static_cast<size_t>(at - text));
  return *this;
}

JsonWriter& JsonWriter::HexBytesValue(const std::vector<uint8_t>& bytes) {
  StartValue();
  out_ += '"';
  const size_t start = out_.size();
  out_.resize(start + 2 * bytes.size());
  char* at = out_.data() + start;
  for (uint8_t byte : bytes) {
    *at++ = LowerHexDigits[byte >> 4];
    *at++ = LowerHexDigits[byte & 0xF];
  }
  out_ += '"';
  return *this;
}

void JsonWriter::Escaped(std::string_view text) {
  size_t plain = 0;  // the start of the bytes not yet copied
  while (plain < text.size() && Escapes[static_cast<unsigned char>(text[plain])] == 0) ++plain;
  out_ += '"';
  if (plain == text.size()) {
    out_.append(text.data(), text.size()).append(1, '"');
    return;
  }
  for (char c : text.substr(plain))
    if (Escapes[static_cast<unsigned char>(c)] == 'x') {
      // Past ASCII the library decides: it checks the UTF-8, which a JSON text must be.
      out_.pop_back();
      try {
        out_ += nlohmann::ordered_json(text).dump();
      } catch (const nlohmann::ordered_json::type_error&) {
        throw InputError(fmt::format("'{}' is not UTF-8 text, which a JSON report cannot hold", text));
      }
      return;
    }
  out_.append(text.data(), plain);
  for (size_t i = plain; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    const char escape = Escapes[code];
    if (escape == 0) continue;
    out_.append(text, plain, i - plain);
    plain = i + 1;
    out_ += '\\';
    out_ += escape;
    if (escape == 'u') {
      out_.append("00", 2);
      out_ += LowerHexDigits[code >> 4];
      out_ += LowerHexDigits[code & 0xF];
    }
  }
  out_.append(text, plain, text.size() - plain);
  out_ += '"';
}

}  // namespace platform
