/*
 * Keeps variables in a flat list, searched linearly by name and vendor together. Set goes through
 * Find, which keeps each pair unique. Pointers from Find lead into the vector, so adding or
 * removing a variable can invalidate them.
 */
#include "platform/firmware/variable_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

bool SameVendor(const EFI_GUID& a, const EFI_GUID& b) { return std::memcmp(&a, &b, sizeof(EFI_GUID)) == 0; }

}  // namespace

// Widens unit by unit without decoding, so it suits ASCII text only.
std::u16string Utf16FromAscii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Works per UTF-16 unit: a character stored as a surrogate pair becomes two question marks.
std::string AsciiFromUtf16(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char16_t c : text) result.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return result;
}

void VariableStore::Set(std::u16string_view name, const EFI_GUID& vendor, std::vector<uint8_t> bytes,
                        uint32_t attributes) {
  // Replacing in place keeps the variable's position in the store order.
  if (StoredVariable* existing = Find(name, vendor)) {
    existing->bytes = std::move(bytes);
    existing->attributes = attributes;
    return;
  }
  variables_.push_back({std::u16string(name), vendor, attributes, std::move(bytes)});
}

void VariableStore::Set(std::string_view asciiName, const EFI_GUID& vendor, std::vector<uint8_t> bytes,
                        uint32_t attributes) {
  Set(Utf16FromAscii(asciiName), vendor, std::move(bytes), attributes);
}

bool VariableStore::Remove(std::u16string_view name, const EFI_GUID& vendor) {
  const auto found = std::find_if(variables_.begin(), variables_.end(), [&](const StoredVariable& variable) {
    return variable.name == name && SameVendor(variable.vendor, vendor);
  });
  if (found == variables_.end()) return false;
  // Erasing one element is enough, as Set keeps no duplicates.
  variables_.erase(found);
  return true;
}

const StoredVariable* VariableStore::Find(std::u16string_view name, const EFI_GUID& vendor) const {
  for (const auto& variable : variables_)
    if (variable.name == name && SameVendor(variable.vendor, vendor)) return &variable;
  return nullptr;
}

StoredVariable* VariableStore::Find(std::u16string_view name, const EFI_GUID& vendor) {
  // as_const selects the const overload; without it this function would call itself forever.
  return const_cast<StoredVariable*>(std::as_const(*this).Find(name, vendor));
}

}  // namespace platform
