// The BLT pixel buffer that the module made from the boot logo, as a PNG file's bytes (8-bit RGB,
// top row first, as the buffer is), through libpng's simplified writer. One encoder for the logo
// file of peisim boot --logo and the logo of the HTML page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// pixels: width x height entries of Blue, Green, Red and a reserved byte, which is not kept.
// None when there is no image to encode or libpng refuses it; failure then says why.
std::optional<std::string> EncodeBltAsPng(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                          std::string* failure = nullptr);

}  // namespace platform
