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
  png_alloc_size_t size = 0;
  // The first call only sizes the file.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) == 0) return refuse(image.message);
  std::string png(size, '\0');
  if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) == 0) return refuse(image.message);
  png.resize(size);
  png_image_free(&image);
  return png;
}

}  // namespace platform
