#include "platform/text/guid_text.h"

#include <fmt/format.h>

#include <cstring>

#include "module/pi/guids.h"
#include "module/pi/status_text.h"

namespace platform {

std::string GuidText(const EFI_GUID& g) {
  return fmt::format("{:08X}-{:04X}-{:04X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}", g.Data1, g.Data2,
                     g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                     g.Data4[7]);
}

std::string GuidName(const EFI_GUID& guid) {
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

}  // namespace platform
