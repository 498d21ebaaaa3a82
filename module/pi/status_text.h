// Texts of the status codes, indexed by the code without its top bit.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr const char* SuccessStatusText = "Success";

inline constexpr const char* WarningStatusTexts[] = {
    nullptr,
    "Warning Unknown Glyph",
    "Warning Delete Failure",
    "Warning Write Failure",
    "Warning Buffer Too Small",
    "Warning Stale Data",
};

inline constexpr const char* ErrorStatusTexts[] = {
    nullptr,
    "Load Error",
    "Invalid Parameter",
    "Unsupported",
    "Bad Buffer Size",
    "Buffer Too Small",
    "Not Ready",
    "Device Error",
    "Write Protected",
    "Out of Resources",
    "Volume Corrupt",
    "Volume Full",
    "No Media",
    "Media changed",
    "Not Found",
    "Access Denied",
    "No Response",
    "No mapping",
    "Time out",
    "Not started",
    "Already started",
    "Aborted",
    "ICMP Error",
    "TFTP Error",
    "Protocol Error",
    "Incompatible Version",
    "Security Violation",
    "CRC Error",
    "End of Media",
    "Reserved (29)",
    "Reserved (30)",
    "End of File",
    "Invalid Language",
    "Compromised Data",
};

// The text of a status, or null when the code has none (it is then printed in hexadecimal).
constexpr const char* StatusText(EFI_STATUS status) {
  const uint32_t code = status & 0x7FFFFFFFu;
  if (status == 0) return SuccessStatusText;
  if ((status & 0x80000000u) != 0) {
    return code < sizeof(ErrorStatusTexts) / sizeof(ErrorStatusTexts[0]) ? ErrorStatusTexts[code] : nullptr;
  }
  return code < sizeof(WarningStatusTexts) / sizeof(WarningStatusTexts[0]) ? WarningStatusTexts[code] : nullptr;
}
