// Bytes as reports and report comparisons show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Lower-case hexadecimal of every byte, as reports give HOB data and policy blocks.
std::string HexBytes(const std::vector<uint8_t>& bytes);
// Sixteen bytes a line, each line starting with the indent and the offset.
std::string HexDump(const std::vector<uint8_t>& bytes, const char* indent);

}  // namespace platform
