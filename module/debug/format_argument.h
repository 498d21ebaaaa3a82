// How the formatter takes its arguments: as 32-bit words, the way IA-32 callers push them.
#pragma once

#include <cstdarg>
#include <cstdint>

inline uint32_t NextArgumentWord(va_list* args) { return va_arg(*args, uint32_t); }

// A 64-bit argument occupies two words on the stack, the low word first.
inline uint64_t NextArgumentWide(va_list* args) {
  const uint64_t low = NextArgumentWord(args);
  const uint64_t high = NextArgumentWord(args);
  return (high << 32) | low;
}

inline const void* NextArgumentPointer(va_list* args) {
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(NextArgumentWord(args)));
}
