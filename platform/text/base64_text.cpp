/*
 * Encodes bytes as base64, turning each group of up to three bytes into four characters.
 */
#include "platform/text/base64_text.h"

#include <cstdint>

namespace platform {

std::string Base64(std::string_view bytes) {
  constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // The cast to uint8_t stops bytes from 0x80 up being sign-extended. A lone "M" (0x4D) gives
    // indexes 19 and 16, hence "TQ==".
    uint32_t group = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
    if (left > 1) group |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += Alphabet[(group >> 18) & 63];
    out += Alphabet[(group >> 12) & 63];
    out += left > 1 ? Alphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? Alphabet[group & 63] : '=';
  }
  return out;
}

}  // namespace platform
