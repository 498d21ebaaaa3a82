// GUIDs and statuses named the way the module names them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "module/pi/efi_types.h"

namespace platform {

// Registry form of a GUID, upper case.
std::string GuidText(const EFI_GUID& guid);
// The GUID of a registry form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either case; none for
// anything else.
std::optional<EFI_GUID> ParseGuid(std::string_view text);
// Registry form, lower case, as Linux names variables in efivarfs.
std::string LowerGuidText(const EFI_GUID& guid);
// Known name of a PPI, HOB or variable GUID, or empty.
std::string GuidName(const EFI_GUID& guid);
// "Name (GUID)", or the GUID alone when it has no known name.
std::string Named(const std::string& name, const EFI_GUID& guid);
// "%r" text of a status: its name, or eight upper-case hexadecimal digits.
std::string StatusName(EFI_STATUS status);
// The status whose StatusName is this text; none for anything else.
std::optional<EFI_STATUS> ParseStatusName(std::string_view text);

}  // namespace platform
