// The SHA-256 of bytes as reports, resume files and the image entry write it: 64 lower-case
// hexadecimal digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace platform
