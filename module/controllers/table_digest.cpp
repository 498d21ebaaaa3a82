#include "module/controllers/table_digest.h"

// libcrypto's one-pass SHA-256 entry points, declared against its own context type so that they
// agree with its header wherever both are seen.
struct SHA256state_st;
extern "C" {
int SHA256_Init(SHA256state_st* context);
int SHA256_Update(SHA256state_st* context, const void* data, UINTN size);
int SHA256_Final(unsigned char* digest, SHA256state_st* context);
}

BOOLEAN Sha256Digest(void* context, const void* data, UINTN size, uint8_t* digest) {
  auto* const sha = static_cast<SHA256state_st*>(context);
  if (SHA256_Init(sha) != 1) return FALSE;
  if (SHA256_Update(sha, data, size) != 1) return FALSE;
  return SHA256_Final(digest, sha) == 1 ? TRUE : FALSE;
}
