// Debug text. There is no level or mask: every call prints when another module has published a
// trace handle, and is dropped silently otherwise.
#pragma once

#include "module/pi/efi_types.h"

// Longest line, NUL included; longer text is cut.
inline constexpr UINTN DebugTextSize = 256;

// Formats with FormatText's directives.
void DebugPrint(const char* format, ...);
