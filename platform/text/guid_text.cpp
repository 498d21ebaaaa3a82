#include "platform/text/guid_text.h"

#include <fmt/format.h>

#include <cstring>
#include <iterator>

#include "module/pi/guids.h"
#include "module/pi/status_text.h"

namespace platform {

std::string GuidText(const EFI_GUID& g) {
  return fmt::format("{:08X}-{:04X}-{:04X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}", g.Data1, g.Data2,
                     g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                     g.Data4[7]);
}

std::optional<EFI_GUID> ParseGuid(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  // The array cannot overflow: of the 36 characters checked above, four positions must be dashes,
  // which leaves 32 digits.
  uint8_t digits[32];
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return std::nullopt;
      continue;
    }
    if (c >= '0' && c <= '9') digits[count++] = static_cast<uint8_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digits[count++] = static_cast<uint8_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digits[count++] = static_cast<uint8_t>(c - 'A' + 10);
    else return std::nullopt;
  }
  // Reads n digits from first, most significant first. With n at most 8 the result fits 32 bits,
  // and the calls with 4 and 2 digits fit the fields they are cast to.
  auto value = [&](size_t first, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 4) | digits[first + i];
    return v;
  };
  EFI_GUID guid{value(0, 8), static_cast<uint16_t>(value(8, 4)), static_cast<uint16_t>(value(12, 4)), {}};
  // The last 16 digits fill Data4 in text order: byte 0 comes from digits 16 and 17, byte 7 from
  // 30 and 31.
  for (size_t i = 0; i < 8; ++i) guid.Data4[i] = static_cast<uint8_t>(value(16 + 2 * i, 2));
  return guid;
}

std::string LowerGuidText(const EFI_GUID& g) {
  return fmt::format("{:08x}-{:04x}-{:04x}-{:02x}{:02x}-{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}", g.Data1, g.Data2,
                     g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                     g.Data4[7]);
}

std::string GuidName(const EFI_GUID& guid) {
  // Compares the whole structure bytewise; the first match wins.
  for (const auto& known : KnownGuids)
    if (std::memcmp(&known.Guid, &guid, sizeof(EFI_GUID)) == 0) return known.Name;
  return {};
}

std::string Named(const std::string& name, const EFI_GUID& guid) {
  return name.empty() ? GuidText(guid) : fmt::format("{} ({})", name, GuidText(guid));
}

std::string StatusName(EFI_STATUS status) {
  const char* text = StatusText(status);
  return text != nullptr ? std::string(text) : fmt::format("{:08X}", status);
}

std::optional<EFI_STATUS> ParseStatusName(std::string_view text) {
  if (text == SuccessStatusText) return EFI_STATUS{0};
  for (uint32_t code = 1; code < std::size(ErrorStatusTexts); ++code)
    if (text == ErrorStatusTexts[code]) return EFI_STATUS{0x80000000u | code};
  for (uint32_t code = 1; code < std::size(WarningStatusTexts); ++code)
    if (text == WarningStatusTexts[code]) return EFI_STATUS{code};
  if (text.size() != 8) return std::nullopt;
  EFI_STATUS status = 0;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = c >= 'A' && c <= 'F';
    if (!digit && !letter) return std::nullopt;
    status = status << 4 | static_cast<EFI_STATUS>(digit ? c - '0' : c - 'A' + 10);
  }
  return status;
}

}  // namespace platform
