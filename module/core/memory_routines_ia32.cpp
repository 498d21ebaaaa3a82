// The C library's memory routines for the target image. The compiler emits calls to them for
// block copies and clears, and liblzma's decoder and libcrypto's SHA-256 call them; in flash no C
// library comes with the image. String instructions keep the compiler from turning the bodies back
// into calls to themselves. The host build leaves this file out and uses the host's C library.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  void* d = destination;
  asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

// Overlap with the destination above the source copies from the top down, so that no byte is
// overwritten before it is read.
void* memmove(void* destination, const void* source, size_t count) {
  if (count == 0 || destination == source) return destination;
  if (destination < source) return memcpy(destination, source, count);
  void* d = static_cast<unsigned char*>(destination) + count - 1;
  const void* s = static_cast<const unsigned char*>(source) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory", "cc");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return destination;
}

int memcmp(const void* left, const void* right, size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
