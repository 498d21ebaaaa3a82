// A value of a saved JSON report and where it lies in the file, as a JSON pointer ("/gpio/pads/3"),
// so that every refusal names the key that is wrong. Reading is tolerant of the ways a report's
// numbers have been written: a number may be a JSON integer or a string in decimal or 0x-hex; an
// optional value may be null or left out. Keys the readers do not ask for are never looked at.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "module/pi/efi_types.h"

namespace platform {

class JsonField {
 public:
  JsonField(const nlohmann::ordered_json& value, std::string path) : value_(&value), path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  const nlohmann::ordered_json& Value() const { return *value_; }
  bool IsNull() const { return value_->is_null(); }

  // Throws InputError "PATH: what".
  [[noreturn]] void Refuse(std::string_view what) const;

  // The member of an object; refused when this is no object or the key is missing.
  JsonField operator[](std::string_view key) const;
  // The member, or none when it is missing or null.
  std::optional<JsonField> Optional(std::string_view key) const;
  std::vector<JsonField> Items() const;  // of an array
  // The members of an object, in the file's order.
  std::vector<std::pair<std::string, JsonField>> Members() const;

  // A number of at most the given bits.
  uint64_t Unsigned(unsigned bits) const;
  template <typename T>
  T Number() const {
    static_assert(std::is_unsigned_v<T>);
    return static_cast<T>(Unsigned(std::numeric_limits<T>::digits));
  }
  std::string String() const;
  bool Bool() const;
  bool Bit() const;  // 0 or 1, or false or true
  EFI_STATUS Status() const;  // as %r names it
  EFI_GUID Guid() const;
  std::vector<uint8_t> Bytes() const;  // hexadecimal, two digits a byte
  std::vector<std::string> Strings() const;

  // The value of an enumeration numbered from 0 to last whose name(value) is this string.
  template <typename Enum, typename NameOf>
  Enum Named(Enum last, NameOf name) const {
    const std::string text = String();
    for (unsigned i = 0; i <= static_cast<unsigned>(last); ++i)
      if (name(static_cast<Enum>(i)) == text) return static_cast<Enum>(i);
    RefuseName(text);
  }

 private:
  [[noreturn]] void RefuseName(const std::string& text) const;
  const char* Kind() const;

  const nlohmann::ordered_json* value_;
  std::string path_;
};

}  // namespace platform
