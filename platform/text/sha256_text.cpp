#include "platform/text/sha256_text.h"

#include <openssl/sha.h>

#include <vector>

#include "platform/text/hex_text.h"

namespace platform {

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> digest(SHA256_DIGEST_LENGTH);
  SHA256(bytes.data(), bytes.size(), digest.data());
  return HexBytes(digest);
}

}  // namespace platform
