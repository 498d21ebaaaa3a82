// The boot logo is a firmware file that anyone with a flash programmer can replace: any bytes
// reach BmpToBlt as an image. Both ways of calling it are driven: with the buffer allocated from
// the PEI core's pool or pages, as the graphics policy calls it, and into a caller's buffer of
// exactly the size it asks for, so that AddressSanitizer sees any write past that size.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_platform.h"
#include "module/content/bmp_to_blt.h"

namespace {

// Largest caller's buffer the target allocates; the conversion itself takes up to 4 GiB.
constexpr uint32_t BufferLimit = 16u << 20;

using Platform = fuzz::FuzzPlatform;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pool and pages are never handed out twice, so a fresh core now and then keeps them from running out.
  static Platform* platform = nullptr;
  static unsigned runs = 0;
  if (platform == nullptr || ++runs % 64 == 0) {
    delete platform;
    platform = new Platform();
  }
  // Exactly the input's bytes, so that a read past the image is seen.
  const std::vector<uint8_t> image(data, data + size);
  const auto imageSize = static_cast<uint32_t>(image.size());

  void* blt = nullptr;
  uint32_t bltSize = 0, height = 0, width = 0;
  (void)BmpToBlt(image.data(), imageSize, &blt, &bltSize, &height, &width);

  uint8_t probe[4];
  void* caller = probe;
  uint32_t callerSize = 0;
  if (BmpToBlt(image.data(), imageSize, &caller, &callerSize, &height, &width) != EFI_BUFFER_TOO_SMALL) return 0;
  if (callerSize > BufferLimit) return 0;
  std::vector<uint8_t> buffer(callerSize);
  caller = buffer.data();
  (void)BmpToBlt(image.data(), imageSize, &caller, &callerSize, &height, &width);
  return 0;
}
