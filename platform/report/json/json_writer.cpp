#include "platform/report/json/json_writer.h"

#include <array>
#include <charconv>

namespace platform {
namespace {

constexpr int Indent = 2;  // dump(2)

// What a byte below 0x80 turns into inside a string: 0 for itself, else the letter after the
// backslash ('u' for \u00xx).
constexpr std::array<char, 128> AsciiEscapes = [] {
  std::array<char, 128> escapes{};
  for (int c = 0; c < 0x20; ++c) escapes[c] = 'u';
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

}  // namespace

void JsonWriter::NextLine() {
  const bool filled = filled_.back();
  out_ += filled ? ",\n" : "\n";
  filled_.back() = true;
  out_.append(filled_.size() * Indent, ' ');
}

void JsonWriter::StartValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!filled_.empty()) NextLine();
}

void JsonWriter::Close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  if (filled) {
    out_ += '\n';
    out_.append(filled_.size() * Indent, ' ');
  }
  out_ += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
  StartValue();
  out_ += '{';
  filled_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  StartValue();
  out_ += '[';
  filled_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  NextLine();
  Escaped(key);
  out_ += ": ";
  afterKey_ = true;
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
  int shown = 1;
  while (shown < 16 && (value >> (4 * shown)) != 0) ++shown;
  if (digits > shown) shown = digits;
  out_ += "\"0x";
  for (int digit = shown - 1; digit >= 0; --digit)
    out_ += digit < 16 ? UpperHexDigits[(value >> (4 * digit)) & 0xF] : '0';
  out_ += '"';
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
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Past ASCII the library decides: it checks the UTF-8 and throws on a byte that breaks it.
      out_ += nlohmann::ordered_json(text).dump();
      return;
    }
  out_ += '"';
  size_t plain = 0;  // the start of the bytes not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    const char escape = AsciiEscapes[static_cast<unsigned char>(text[i])];
    if (escape == 0) continue;
    out_.append(text, plain, i - plain);
    plain = i + 1;
    out_ += '\\';
    out_ += escape;
    if (escape == 'u') {
      const auto code = static_cast<unsigned char>(text[i]);
      out_ += "00";
      out_ += LowerHexDigits[code >> 4];
      out_ += LowerHexDigits[code & 0xF];
    }
  }
  out_.append(text, plain, text.size() - plain);
  out_ += '"';
}

}  // namespace platform
