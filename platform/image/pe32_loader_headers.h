// The headers of a PE32 image as the loader checks them: DOS header, PE signature, COFF file
// header, PE32 optional header, section table and entry point. What they promise is checked
// against the image's own bytes before anything is taken from them: every offset and size is
// added in 64 bits, so no field, however large, wraps around a bound.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/pe32_loader.h"
#include "platform/image/pe32_loader_refusal.h"

namespace platform {

// The base relocation directory as the optional header states it (both 0 when it has none).
struct Pe32RelocationDirectory {
  uint32_t rva = 0;
  uint32_t size = 0;
};

// Fills every field of `image` that the headers give (base, sizes, alignment, entry point,
// sections) and returns the relocation directory; refuses through `source`.
Pe32RelocationDirectory ReadPe32Headers(std::span<const uint8_t> pe32, const Pe32Source& source, Pe32Image& image);

}  // namespace platform
