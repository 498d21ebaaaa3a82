/*
 * Appends hex numbers and section titles straight to the report's string.
 */
#include "platform/report/text/report_format.h"

namespace platform {

void AppendFixedHex(std::string& out, uint64_t value, int digits) {
  constexpr char HexDigits[] = "0123456789ABCDEF";
  char text[16];
  int shown = 0;
  // Fills the buffer from its end, and runs once even for zero; sixteen digits hold a full 64-bit
  // value. 5 with four digits gives 0x0005.
  do {
    text[sizeof text - 1 - shown++] = HexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  out += "0x";
  if (digits > shown) out.append(static_cast<size_t>(digits - shown), '0');
  out.append(text + sizeof text - shown, static_cast<size_t>(shown));
}

void Section(std::string& out, const char* title) { fmt::format_to(std::back_inserter(out), "\n{}\n", title); }

}  // namespace platform
