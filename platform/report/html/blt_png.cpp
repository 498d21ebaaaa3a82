#include "platform/report/html/blt_png.h"

#include <png.h>

namespace platform {

std::optional<std::string> EncodeBltAsPng(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                          std::string* failure) {
  const auto refuse = [failure](const char* cause) -> std::optional<std::string> {
    if (failure != nullptr) *failure = cause;
    return std::nullopt;
  };
  if (width == 0 || height == 0 || pixels.size() != uint64_t{width} * height * 4) return refuse("the buffer has no image");
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    rgb[3 * i] = pixels[4 * i + 2];
    rgb[3 * i + 1] = pixels[4 * i + 1];
    rgb[3 * i + 2] = pixels[4 * i];
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  // One pass into a buffer the size of the pixels, which a logo's PNG does not outgrow; a file
  // that would is written again at the size the first pass found it needs.
  std::string png(rgb.size() + 1024, '\0');
  png_alloc_size_t size = png.size();
  if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) == 0) {
    if (size <= png.size()) return refuse(image.message);
    png.resize(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) == 0) return refuse(image.message);
  }
  png.resize(size);
  png_image_free(&image);
  return png;
}

}  // namespace platform
