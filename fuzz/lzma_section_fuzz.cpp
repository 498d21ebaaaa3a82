// GUID-defined sections come from flash, which anyone with a programmer can write: any bytes reach
// both LZMA handlers. The PEI core only hands over sections that lie within their file, so inputs
// whose size field claims more bytes than there are are skipped.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_platform.h"
#include "module/content/lzma_extraction.h"
#include "module/pi/firmware_volume.h"

namespace {

// Largest output the target allocates; the handlers accept anything up to 4 GiB.
constexpr uint32_t OutputLimit = 16u << 20;

using Platform = fuzz::FuzzPlatform;

uint32_t SectionSize(const std::vector<uint8_t>& section) {
  const uint32_t size24 = uint32_t{section[0]} | (uint32_t{section[1]} << 8) | (uint32_t{section[2]} << 16);
  if (size24 != 0xFFFFFF) return size24;
  uint32_t size;
  std::memcpy(&size, section.data() + 4, 4);
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + sizeof(EFI_GUID_DEFINED_SECTION2)) return 0;
  // Page memory is never reused once freed, so a fresh core now and then keeps it from running out.
  static Platform* platform = nullptr;
  static unsigned runs = 0;
  if (platform == nullptr || ++runs % 64 == 0) {
    delete platform;
    platform = new Platform();
  }

  // The first byte says whether to keep the input's own GUID; otherwise the LZMA GUID is put where
  // the header form reads it, so that the decoder is reached and not just the GUID check.
  const bool keepGuid = (data[0] & 1) != 0;
  std::vector<uint8_t> section(data + 1, data + size);
  const bool large = section[0] == 0xFF && section[1] == 0xFF && section[2] == 0xFF;
  if (!keepGuid) std::memcpy(section.data() + (large ? 8 : 4), &LzmaSectionGuid, sizeof(EFI_GUID));
  if (SectionSize(section) > section.size()) return 0;

  uint32_t outputSize = 0, scratchSize = 0;
  uint16_t attributes = 0;
  if (EFI_ERROR(LzmaSectionGetInfo(section.data(), &outputSize, &scratchSize, &attributes))) return 0;
  if (outputSize > OutputLimit || scratchSize != 0x10000) return 0;
  // Exactly the size stated, so that AddressSanitizer sees any write past it.
  std::vector<uint8_t> output(outputSize);
  std::vector<uint8_t> scratch(scratchSize);
  void* buffer = output.data();
  uint32_t authentication = 0;
  (void)LzmaSectionDecode(section.data(), &buffer, scratch.data(), &authentication);
  return 0;
}
