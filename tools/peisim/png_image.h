// The BLT pixel buffer that the module made from the boot logo, as a PNG file's bytes (8-bit RGB,
// top row first, as the buffer is), through libpng's simplified writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peisim {

// pixels: width x height entries of Blue, Green, Red and a reserved byte, which is not kept.
// Throws platform::InputError naming `path` when libpng cannot encode the image.
std::string EncodeBltAsPng(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                           const std::string& path);

}  // namespace peisim
