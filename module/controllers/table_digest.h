// SHA-256 of a table in one pass, through libcrypto with a context from the PEI core's pool.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr UINTN Sha256DigestSize = 32;
// libcrypto's SHA-256 context (eight hash words, the 64-bit bit count, a 64-byte block, two
// counters); the module gets it from the pool because it has no writable data of its own.
inline constexpr UINTN Sha256ContextSize = 112;

// Hashes size bytes at data with the context (at least Sha256ContextSize bytes) into digest.
// FALSE when libcrypto reports a failure; digest may then hold anything.
[[nodiscard]] BOOLEAN Sha256Digest(void* context, const void* data, UINTN size, uint8_t* digest);
