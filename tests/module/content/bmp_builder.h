// BMP images laid out byte by byte for the conversion tests, independent of the board's own BMP
// writer: headers, an optional palette of Blue, Green, Red, reserved entries, and the pixel rows
// as given (bottom row first, each already padded).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace bmp_test {

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t RowBytes(uint32_t width, uint16_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// width x height (as stored: a negative height is passed as its 32-bit pattern), with palette
// entries (0x00RRGGBB each) and the pixel data; the data offset and file size follow from them.
inline std::vector<uint8_t> Bmp(uint32_t width, uint32_t height, uint16_t bitsPerPixel,
                                const std::vector<uint32_t>& palette, const std::vector<uint8_t>& data) {
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
  std::vector<uint8_t> b(offset, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, offset + static_cast<uint32_t>(data.size()));
  Put32(b, 10, offset);
  Put32(b, 14, 40);
  Put32(b, 18, width);
  Put32(b, 22, height);
  Put16(b, 26, 1);
  Put16(b, 28, bitsPerPixel);
  for (size_t i = 0; i < palette.size(); ++i) Put32(b, 54 + 4 * i, palette[i]);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A 24-bit image whose pixel (x, y), y counted from the top, has Blue x, Green y, Red x + y.
inline std::vector<uint8_t> Gradient24(uint32_t width, uint32_t height) {
  const uint32_t row = RowBytes(width, 24);
  std::vector<uint8_t> data(static_cast<size_t>(row) * height, 0xEE);
  for (uint32_t stored = 0; stored < height; ++stored) {
    const uint32_t y = height - 1 - stored;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &data[static_cast<size_t>(stored) * row + 3 * x];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x + y);
    }
  }
  return Bmp(width, height, 24, {}, data);
}

}  // namespace bmp_test
