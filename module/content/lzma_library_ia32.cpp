// What liblzma's decoder objects need from a C library, for the target image, besides the memory
// routines. The decoder reaches the C heap only when it is given no allocator; the module always
// hands it the scratch allocator of the decompression, and PEI has no C heap, so a request that
// got here is answered "no memory", which the decoder reports as a failed decode. The library is
// built with the stack protector: a smashed frame stops the processor, as nothing in PEI could
// recover from it. The host build leaves this file out and uses the host's C library.
#include <cstddef>

extern "C" {

void* malloc(size_t) { return nullptr; }
void* calloc(size_t, size_t) { return nullptr; }
void free(void*) {}

[[noreturn]] void __stack_chk_fail_local() {
  for (;;) asm volatile("cli\n\thlt");
}

}  // extern "C"
