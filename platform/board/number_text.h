// Numbers as people write them in --set options and scenario files: decimal or 0x-hex, no sign,
// at most 64 bits; sizes may carry a binary unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct ParsedNumber {
  uint64_t value = 0;
  std::string_view problem;  // empty when the text is a number
};

[[nodiscard]] ParsedNumber ParseNumber(std::string_view text);

// A number of bytes: a number as above, optionally followed by K, M or G (KiB, MiB, GiB; also
// lower case), as "256M", "0x40K" or "8388608".
[[nodiscard]] ParsedNumber ParseByteCount(std::string_view text);

// "0x2E": how messages and generated changes write offsets and addresses.
std::string HexText(uint64_t value);

}  // namespace platform
