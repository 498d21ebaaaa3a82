/*
 * Formats numbers, byte blocks, GUIDs and headings as text for the report printers.
 */
#include "platform/report/report_format.h"

#include "platform/report/boot_report.h"

namespace platform {

std::string Hex(uint64_t value) { return fmt::format("0x{:X}", value); }

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Two digits a byte, so the text grows without reallocating.
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) fmt::format_to(std::back_inserter(text), "{:02x}", byte);
  return text;
}

std::string HexDump(const std::vector<uint8_t>& bytes, const char* indent) {
  std::string text;
  // Twenty bytes give two lines, at offsets 0000 and 0010, the second with four bytes; no bytes
  // give an empty text.
  for (size_t i = 0; i < bytes.size(); i += 16) {
    fmt::format_to(std::back_inserter(text), "{}{:04X}:", indent, i);
    for (size_t j = i; j < bytes.size() && j < i + 16; ++j) fmt::format_to(std::back_inserter(text), " {:02X}", bytes[j]);
    text += '\n';
  }
  return text;
}

std::string Named(const std::string& name, const EFI_GUID& guid) {
  return name.empty() ? GuidText(guid) : fmt::format("{} ({})", name, GuidText(guid));
}

// The leading newline makes the empty line before the title.
void Section(std::string& out, const char* title) { fmt::format_to(std::back_inserter(out), "\n{}\n", title); }

}  // namespace platform
