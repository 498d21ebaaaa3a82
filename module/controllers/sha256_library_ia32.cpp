// What libcrypto's SHA-256 objects need from the rest of the library, for the target image. The
// library's start-up code (the .init section of its processor-identification object) fills the
// processor-capability words that the SHA-256 block function reads to pick an instruction set; in
// flash no start-up code runs and nothing is writable, so the words are constant here and say
// "baseline IA-32 only": the block function takes its plain integer path, which runs on every
// processor of the family. The host build leaves this file out and uses the whole library.
#include <cstddef>

extern "C" {

// Four words, as the library lays them out: CPUID.1 EDX and ECX, then CPUID.7 EBX and ECX.
extern const unsigned int OPENSSL_ia32cap_P[4];
const unsigned int OPENSSL_ia32cap_P[4] = {0, 0, 0, 0};

// SHA256_Final wipes the hash context with this once the digest is out; the writes must happen
// even though nothing reads the context afterwards.
void OPENSSL_cleanse(void* buffer, size_t count) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(buffer);
  for (size_t i = 0; i < count; ++i) bytes[i] = 0;
}

}  // extern "C"
