/*
 * Builds two byte images in memory: a logo as an uncompressed 24-bit BMP, and a 32-byte data block
 * tagged GFXDATA. The logo is computed, not stored: DefaultLogoBmp asks LogoPixel for the colour
 * at each coordinate and writes it in BMP order. Both buffers start zeroed, so header fields that
 * are not written, and row padding, stay 0.
 */
#include "platform/board/default_logo.h"

#include <cstddef>

#include "platform/board/little_endian.h"

namespace platform {
namespace {

struct Colour {
  uint8_t red, green, blue;
};

constexpr Colour White{0xFF, 0xFF, 0xFF};
constexpr Colour Yellow{0xFF, 0xD7, 0x00};
constexpr Colour Bands[] = {{0xD0, 0x20, 0x20}, {0x20, 0xA0, 0x30}, {0x20, 0x40, 0xD0}};
constexpr uint32_t Border = 2;
constexpr uint32_t Marker = 8;

// The pixel at (x, y), y counted from the top.
Colour LogoPixel(uint32_t x, uint32_t y) {
  // Testing the border first also keeps y - Border below from wrapping under zero.
  if (x < Border || y < Border || x >= DefaultLogoWidth - Border || y >= DefaultLogoHeight - Border) return White;
  if (x < Border + Marker && y < Border + Marker) return Yellow;
  // Integer scaling into three bands: the row within the border is always less than the divisor,
  // so the index stays 0 to 2.
  return Bands[(y - Border) * 3 / (DefaultLogoHeight - 2 * Border)];
}


}  // namespace

std::vector<uint8_t> DefaultLogoBmp() {
  constexpr uint32_t HeadersSize = 54;
  // BMP rows are padded to a multiple of 4 bytes: a width of 10 needs 30 bytes and takes 32.
  constexpr uint32_t RowBytes = (DefaultLogoWidth * 24 + 31) / 32 * 4;
  constexpr uint32_t FileSize = HeadersSize + RowBytes * DefaultLogoHeight;
  std::vector<uint8_t> bmp(FileSize, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLittleEndian(bmp, 2, FileSize, 4);
  PutLittleEndian(bmp, 10, HeadersSize, 4);
  PutLittleEndian(bmp, 14, 40, 4);
  PutLittleEndian(bmp, 18, DefaultLogoWidth, 4);
  PutLittleEndian(bmp, 22, DefaultLogoHeight, 4);
  PutLittleEndian(bmp, 26, 1, 2);
  PutLittleEndian(bmp, 28, 24, 2);
  PutLittleEndian(bmp, 34, RowBytes * DefaultLogoHeight, 4);
  PutLittleEndian(bmp, 38, 2835, 4);  // 72 dots per inch, in dots per metre
  PutLittleEndian(bmp, 42, 2835, 4);
  for (uint32_t stored = 0; stored < DefaultLogoHeight; ++stored) {
    // A positive BMP height means the bottom row is stored first.
    const uint32_t y = DefaultLogoHeight - 1 - stored;
    for (uint32_t x = 0; x < DefaultLogoWidth; ++x) {
      const Colour c = LogoPixel(x, y);
      uint8_t* p = &bmp[HeadersSize + stored * RowBytes + 3 * x];
      p[0] = c.blue;
      p[1] = c.green;
      p[2] = c.red;
    }
  }
  return bmp;
}

std::vector<uint8_t> DefaultGraphicsData() {
  std::vector<uint8_t> data(32, 0);
  const char tag[] = "GFXDATA";
  // sizeof counts the terminating zero, so the tag fills bytes 0 to 7, right up to the version.
  for (size_t i = 0; i < sizeof tag; ++i) data[i] = static_cast<uint8_t>(tag[i]);
  PutLittleEndian(data, 8, 1, 2);      // version
  PutLittleEndian(data, 10, 1, 2);     // display entries
  PutLittleEndian(data, 12, 1920, 2);  // panel width
  PutLittleEndian(data, 14, 1080, 2);  // panel height
  PutLittleEndian(data, 16, 60000, 4);  // refresh rate in millihertz
  return data;
}

}  // namespace platform
