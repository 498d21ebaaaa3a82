#include "platform/report/report_format.h"

namespace platform {

std::string Hex(uint64_t value) { return fmt::format("0x{:X}", value); }

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) fmt::format_to(std::back_inserter(text), "{:02x}", byte);
  return text;
}

void Section(std::string& out, const char* title) { fmt::format_to(std::back_inserter(out), "\n{}\n", title); }

}  // namespace platform
