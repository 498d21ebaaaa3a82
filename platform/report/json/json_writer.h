// JSON written front to back, byte for byte as nlohmann::ordered_json's dump(2) prints the tree of
// the same values: the report is a record people keep and compare, and its bytes were set by that
// printer long before the report was written as a stream. A stream skips the tree of some ten
// thousand nodes that a default report would be, which cost several times a whole boot.
//
// The form: two spaces a level, "key": value, an empty object or array as {} or [], integers in
// decimal, strings with ", \ and the control characters escaped (\b \t \n \f \r, else \u00xx) and
// every other byte as it is. A string with a byte past ASCII goes to nlohmann's own escaping, which
// checks its UTF-8; text that is not UTF-8 (a file name, say) is refused as an InputError naming
// it, since a JSON text cannot hold it.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The next member's name in the open object; one value follows.
  JsonWriter& Key(std::string_view key);

  JsonWriter& Value(std::nullptr_t);
  JsonWriter& Value(bool value);
  JsonWriter& Value(std::string_view text);
  JsonWriter& Value(const std::string& text) { return Value(std::string_view(text)); }
  JsonWriter& Value(const char* text) { return Value(std::string_view(text)); }
  // A number: the integer types, uint8_t among them, print in decimal, as nlohmann prints them.
  template <std::integral Number>
    requires(!std::same_as<Number, bool> && !std::same_as<Number, char>)
  JsonWriter& Value(Number number) {
    if constexpr (std::signed_integral<Number>) return Signed(number);
    else return Unsigned(number);
  }
  // null when absent.
  template <typename T>
  JsonWriter& Value(const std::optional<T>& value) {
    return value ? Value(*value) : Value(nullptr);
  }
  // An array of each element's value.
  template <typename T>
  JsonWriter& Value(const std::vector<T>& values) {
    BeginArray();
    for (const T& value : values) Value(value);
    return EndArray();
  }

  // "0x" and the value in upper-case hex, zero-padded to digits: FixedHex as a string value.
  JsonWriter& HexValue(uint64_t value, int digits);
  // Lower-case hex of every byte: HexBytes as a string value.
  JsonWriter& HexBytesValue(const std::vector<uint8_t>& bytes);

  template <typename T>
  JsonWriter& Field(std::string_view key, const T& value) {
    return Key(key).Value(value);
  }
  JsonWriter& HexField(std::string_view key, uint64_t value, int digits) { return Key(key).HexValue(value, digits); }

  // The members or elements that write() writes, between the braces or brackets.
  template <typename Write>
  JsonWriter& Object(Write&& write) {
    BeginObject();
    write();
    return EndObject();
  }
  template <typename Write>
  JsonWriter& Array(Write&& write) {
    BeginArray();
    write();
    return EndArray();
  }
  // An array of the items, each written by write(writer, item).
  template <typename Item, typename Write>
  JsonWriter& ArrayOf(const std::vector<Item>& items, Write&& write) {
    BeginArray();
    for (const Item& item : items) write(*this, item);
    return EndArray();
  }

  const std::string& Text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  JsonWriter& Signed(int64_t number);
  JsonWriter& Unsigned(uint64_t number);
  // Where a value starts: after its key, or on a line of its own in an array.
  void StartValue();
  // The line of the open container's next member or element.
  void NextLine();
  void Close(char bracket);
  void Escaped(std::string_view text);

  std::string out_;
  // Of each open container: whether it has a member or element yet.
  std::vector<char> filled_;
  bool afterKey_ = false;
};

// A tree of what write(writer) writes, for the callers that take a part of a report as a tree (the
// comparison of two reports): the stream read back, so that a part has one form in both.
template <typename Write>
nlohmann::ordered_json WrittenTree(Write&& write) {
  JsonWriter writer;
  write(writer);
  return nlohmann::ordered_json::parse(writer.Text());
}

}  // namespace platform
