#include "module/content/bmp_row.h"

// A full-screen logo is millions of pixels converted before the graphics code can show it, so a
// row is worked in whole dwords, with no branch or division per pixel. Each output pixel is one
// dword store, and its Blue, Green and Red come from one dword load that starts a byte before
// them: the byte that load brings along is replaced by a reserved byte of the output, read just
// before and so stored back with the value it held. Neither load reaches past the bytes of the
// pixel, so the last pixel of a row needs no care of its own; the byte before the first pixel of
// a row and before the first palette entry lies in the image, whose headers lie before both.
namespace {

// The image lies at any alignment inside its firmware file, and the buffer at any a caller gave;
// the compiler turns these into plain moves on IA-32, which is little-endian like the BMP and BLT
// layouts.
inline uint32_t LoadU32(const uint8_t* p) {
  uint32_t value;
  __builtin_memcpy(&value, p, sizeof value);
  return value;
}

// Blue, Green and Red from the three bytes after beforeBlue, with the pixel's own reserved byte in
// place of the byte before them, and a rotation by a byte makes the dword the pixel.
inline void StorePixel(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out, const uint8_t* beforeBlue) {
  uint32_t pixel = LoadU32(beforeBlue);
  __builtin_memcpy(&pixel, &out->Reserved, 1);
  pixel = (pixel >> 8) | (pixel << 24);
  __builtin_memcpy(out, &pixel, sizeof pixel);
}

// The same for a pixel after the first of its row, one byte lower and with no rotation: the dword
// stored runs from the reserved byte of the pixel before it to the pixel's Red. The reserved byte
// of the row's last pixel is left alone.
inline void StorePixelAfterFirst(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out, const uint8_t* beforeBlue) {
  uint8_t* const previousReserved = reinterpret_cast<uint8_t*>(out) - 1;
  uint32_t bytes = LoadU32(beforeBlue);
  __builtin_memcpy(&bytes, previousReserved, 1);
  __builtin_memcpy(previousReserved, &bytes, sizeof bytes);
}

// A palette entry is Blue, Green, Red and a reserved byte, which the pixel does not take.
inline const uint8_t* BeforeEntry(const uint8_t* palette, uint32_t index) {
  return palette + index * BmpPaletteEntrySize - 1;
}

void Convert1BitRow(const uint8_t* row, uint32_t width, const uint8_t* palette, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out) {
  // Each byte holds eight pixels, the first in its top bit.
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8, ++row) {
    const uint32_t bits = *row;
    for (uint32_t bit = 0; bit < 8; ++bit) StorePixel(out + x + bit, BeforeEntry(palette, (bits >> (7 - bit)) & 1u));
  }
  for (uint32_t bit = 0; x + bit < width; ++bit)
    StorePixel(out + x + bit, BeforeEntry(palette, (*row >> (7 - bit)) & 1u));
}

void Convert4BitRow(const uint8_t* row, uint32_t width, const uint8_t* palette, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out) {
  // Each byte holds two pixels, the first in its high nibble; a dword holds eight.
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8, row += 4) {
    const uint32_t pairs = LoadU32(row);
    for (uint32_t byte = 0; byte < 4; ++byte) {
      StorePixel(out + x + 2 * byte, BeforeEntry(palette, (pairs >> (8 * byte + 4)) & 0x0Fu));
      StorePixel(out + x + 2 * byte + 1, BeforeEntry(palette, (pairs >> (8 * byte)) & 0x0Fu));
    }
  }
  for (uint32_t n = 0; x + n < width; ++n)
    StorePixel(out + x + n, BeforeEntry(palette, (row[n / 2] >> (4 * (~n & 1u))) & 0x0Fu));
}

void Convert8BitRow(const uint8_t* row, uint32_t width, const uint8_t* palette, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out) {
  StorePixel(out, BeforeEntry(palette, row[0]));
  uint32_t x = 1;
  for (; x + 4 <= width; x += 4) {
    const uint32_t indices = LoadU32(row + x);
    StorePixelAfterFirst(out + x, BeforeEntry(palette, indices & 0xFFu));
    StorePixelAfterFirst(out + x + 1, BeforeEntry(palette, (indices >> 8) & 0xFFu));
    StorePixelAfterFirst(out + x + 2, BeforeEntry(palette, (indices >> 16) & 0xFFu));
    StorePixelAfterFirst(out + x + 3, BeforeEntry(palette, indices >> 24));
  }
  for (; x < width; ++x) StorePixelAfterFirst(out + x, BeforeEntry(palette, row[x]));
}

// Stored pixels of 3 bytes (Blue, Green, Red) or 4 (the fourth skipped), four at a time.
template <uint32_t StoredBytes>
void ConvertDirectRow(const uint8_t* row, uint32_t width, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out) {
  const uint8_t* beforeBlue = row - 1;
  StorePixel(out, beforeBlue);
  beforeBlue += StoredBytes;
  uint32_t x = 1;
  for (; x + 4 <= width; x += 4, beforeBlue += 4 * StoredBytes) {
    StorePixelAfterFirst(out + x, beforeBlue);
    StorePixelAfterFirst(out + x + 1, beforeBlue + StoredBytes);
    StorePixelAfterFirst(out + x + 2, beforeBlue + 2 * StoredBytes);
    StorePixelAfterFirst(out + x + 3, beforeBlue + 3 * StoredBytes);
  }
  for (; x < width; ++x, beforeBlue += StoredBytes) StorePixelAfterFirst(out + x, beforeBlue);
}

}  // namespace

void ConvertBmpRow(const uint8_t* row, uint16_t bitsPerPixel, uint32_t width, const uint8_t* palette,
                   EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out) {
  switch (bitsPerPixel) {
    case 1: Convert1BitRow(row, width, palette, out); break;
    case 4: Convert4BitRow(row, width, palette, out); break;
    case 8: Convert8BitRow(row, width, palette, out); break;
    case 24: ConvertDirectRow<3>(row, width, out); break;
    case 32: ConvertDirectRow<4>(row, width, out); break;
    default: break;
  }
}
