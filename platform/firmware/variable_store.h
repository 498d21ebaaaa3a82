// The non-volatile variable store as the read-only variable PPI sees it in PEI: variables named
// by UTF-16 name and vendor GUID, each with attributes and bytes. Store order is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "module/pi/efi_types.h"

namespace platform {

inline constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 0x1;
inline constexpr uint32_t EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x2;
inline constexpr uint32_t EFI_VARIABLE_RUNTIME_ACCESS = 0x4;

// What the setup menus store their settings with.
inline constexpr uint32_t SetupVariableAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

struct StoredVariable {
  std::u16string name;
  EFI_GUID vendor{};
  uint32_t attributes = SetupVariableAttributes;
  std::vector<uint8_t> bytes;
};

class VariableStore {
 public:
  // Replaces a variable of the same name and vendor, or adds one at the end.
  void Set(std::u16string_view name, const EFI_GUID& vendor, std::vector<uint8_t> bytes,
           uint32_t attributes = SetupVariableAttributes);
  void Set(std::string_view asciiName, const EFI_GUID& vendor, std::vector<uint8_t> bytes,
           uint32_t attributes = SetupVariableAttributes);
  bool Remove(std::u16string_view name, const EFI_GUID& vendor);

  const StoredVariable* Find(std::u16string_view name, const EFI_GUID& vendor) const;
  StoredVariable* Find(std::u16string_view name, const EFI_GUID& vendor);
  const std::vector<StoredVariable>& Variables() const { return variables_; }

 private:
  std::vector<StoredVariable> variables_;
};

std::u16string Utf16FromAscii(std::string_view text);
// The name as text for reports; characters outside ASCII become '?'.
std::string AsciiFromUtf16(std::u16string_view text);

}  // namespace platform
