#include "module/content/bmp_to_blt.h"

#include "module/content/bmp_row.h"
#include "module/core/pei_services.h"

namespace {

// Below this many bytes the pixel buffer comes from pool, whose allocations a 16-bit length
// describes; larger buffers take whole pages.
constexpr uint32_t LargestPoolBuffer = 0xFFF0;
constexpr uint32_t PageSize = 0x1000;

uint16_t ReadU16At(const uint8_t* image, UINTN offset) {
  return static_cast<uint16_t>(image[offset] | (image[offset + 1] << 8));
}

uint32_t ReadU32At(const uint8_t* image, UINTN offset) {
  return static_cast<uint32_t>(image[offset]) | (static_cast<uint32_t>(image[offset + 1]) << 8) |
         (static_cast<uint32_t>(image[offset + 2]) << 16) | (static_cast<uint32_t>(image[offset + 3]) << 24);
}

uint32_t PaletteEntries(uint16_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

bool DepthConverts(uint16_t bitsPerPixel) {
  return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

}  // namespace

EFI_STATUS CheckedMultiply32(uint32_t a, uint32_t b, uint32_t* result) {
  if (result == nullptr) return EFI_INVALID_PARAMETER;
  const uint64_t product = static_cast<uint64_t>(a) * b;
  if (product > 0xFFFFFFFFu) {
    *result = 0xFFFFFFFF;
    return EFI_BUFFER_TOO_SMALL;
  }
  *result = static_cast<uint32_t>(product);
  return EFI_SUCCESS;
}

EFI_STATUS CheckedAdd32(uint32_t a, uint32_t b, uint32_t* result) {
  if (result == nullptr) return EFI_INVALID_PARAMETER;
  if (a > 0xFFFFFFFFu - b) {
    *result = 0xFFFFFFFF;
    return EFI_BUFFER_TOO_SMALL;
  }
  *result = a + b;
  return EFI_SUCCESS;
}

EFI_STATUS BmpToBlt(const void* image, uint32_t imageSize, void** blt, uint32_t* bltSize, uint32_t* height,
                    uint32_t* width) {
  if (image == nullptr || blt == nullptr || bltSize == nullptr || height == nullptr || width == nullptr)
    return EFI_INVALID_PARAMETER;

  const auto* bytes = static_cast<const uint8_t*>(image);
  if (imageSize < BmpHeadersSize || bytes[BmpSignatureOffset] != 'B' || bytes[BmpSignatureOffset + 1] != 'M')
    return EFI_UNSUPPORTED;
  const uint32_t fileSize = ReadU32At(bytes, BmpFileSizeOffset);
  const uint32_t dataOffset = ReadU32At(bytes, BmpPixelDataOffset);
  const uint32_t imageWidth = ReadU32At(bytes, BmpWidthOffset);
  const uint32_t imageHeight = ReadU32At(bytes, BmpHeightOffset);
  const uint16_t bitsPerPixel = ReadU16At(bytes, BmpBitsPerPixelOffset);
  if (ReadU32At(bytes, BmpCompressionOffset) != 0 || imageHeight == 0 || imageWidth == 0 ||
      ReadU32At(bytes, BmpInfoHeaderSizeOffset) != BmpInfoHeaderSize)
    return EFI_UNSUPPORTED;

  // Rows are padded to whole dwords. A top-down image's negative height overflows here.
  uint32_t rowBits = 0, paddedBits = 0, dataSize = 0;
  if (CheckedMultiply32(imageWidth, bitsPerPixel, &rowBits) != EFI_SUCCESS ||
      CheckedAdd32(rowBits, 31, &paddedBits) != EFI_SUCCESS)
    return EFI_UNSUPPORTED;
  const uint32_t rowBytes = paddedBits / 32 * 4;
  if (CheckedMultiply32(rowBytes, imageHeight, &dataSize) != EFI_SUCCESS) return EFI_UNSUPPORTED;

  if (fileSize != imageSize || fileSize < dataOffset || fileSize - dataOffset != dataSize ||
      dataOffset < BmpHeadersSize)
    return EFI_UNSUPPORTED;
  // The palette lies between the headers and the pixel data. A palette image must carry all of it:
  // every index a pixel can hold then selects an entry inside the image, never bytes past it.
  const uint32_t paletteBytes = PaletteEntries(bitsPerPixel) * BmpPaletteEntrySize;
  if (dataOffset - BmpHeadersSize < paletteBytes) return EFI_UNSUPPORTED;

  uint32_t pixels = 0, outputSize = 0;
  if (CheckedMultiply32(imageWidth, imageHeight, &pixels) != EFI_SUCCESS ||
      CheckedMultiply32(pixels, sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL), &outputSize) != EFI_SUCCESS)
    return EFI_UNSUPPORTED;

  const bool allocated = *blt == nullptr;
  if (allocated) {
    *bltSize = outputSize;
    void* buffer = outputSize < LargestPoolBuffer ? AllocatePool(outputSize)
                                                  : AllocateDataPages((outputSize + (PageSize - 1)) / PageSize);
    if (buffer == nullptr) return EFI_OUT_OF_RESOURCES;
    *blt = buffer;
  } else if (*bltSize < outputSize) {
    *bltSize = outputSize;
    return EFI_BUFFER_TOO_SMALL;
  }

  *width = imageWidth;
  *height = imageHeight;

  if (!DepthConverts(bitsPerPixel)) {
    if (allocated) *blt = nullptr;
    return EFI_UNSUPPORTED;
  }

  const uint8_t* palette = bytes + BmpHeadersSize;
  const uint8_t* row = bytes + dataOffset;
  auto* output = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(*blt);
  for (uint32_t r = 0; r < imageHeight; ++r, row += rowBytes)
    ConvertBmpRow(row, bitsPerPixel, imageWidth, palette, output + static_cast<UINTN>(imageHeight - 1 - r) * imageWidth);
  return EFI_SUCCESS;
}
