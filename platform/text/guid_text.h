// GUIDs and statuses named the way the module names them.
#pragma once

#include <string>

#include "module/pi/efi_types.h"

namespace platform {

// Registry form of a GUID, upper case.
std::string GuidText(const EFI_GUID& guid);
// Known name of a PPI, HOB or variable GUID, or empty.
std::string GuidName(const EFI_GUID& guid);
// "Name (GUID)", or the GUID alone when it has no known name.
std::string Named(const std::string& name, const EFI_GUID& guid);
// "%r" text of a status: its name, or eight upper-case hexadecimal digits.
std::string StatusName(EFI_STATUS status);

}  // namespace platform
