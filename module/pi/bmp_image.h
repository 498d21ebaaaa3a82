// The uncompressed Windows BMP image that a board places in its volume as the boot logo, and the
// graphics-output pixel it becomes. Only the fields the conversion checks or reads are named;
// everything is little-endian and may lie at any alignment inside the firmware file.
#pragma once

#include "module/pi/efi_types.h"

// File header (14 bytes), then the 40-byte information header; a palette of 4-byte entries
// (Blue, Green, Red, reserved) may follow before the pixel data.
inline constexpr UINTN BmpSignatureOffset = 0;  // 'B', 'M'
inline constexpr UINTN BmpFileSizeOffset = 2;
inline constexpr UINTN BmpPixelDataOffset = 10;
inline constexpr UINTN BmpInfoHeaderSizeOffset = 14;
inline constexpr UINTN BmpWidthOffset = 18;
inline constexpr UINTN BmpHeightOffset = 22;  // taken unsigned: only bottom-up images pass
inline constexpr UINTN BmpBitsPerPixelOffset = 28;  // 16 bits
inline constexpr UINTN BmpCompressionOffset = 30;

inline constexpr UINTN BmpHeadersSize = 54;
inline constexpr uint32_t BmpInfoHeaderSize = 40;
inline constexpr UINTN BmpPaletteEntrySize = 4;

// EFI_GRAPHICS_OUTPUT_BLT_PIXEL: what the graphics code copies to the frame buffer, top row first.
struct EFI_GRAPHICS_OUTPUT_BLT_PIXEL {
  uint8_t Blue;
  uint8_t Green;
  uint8_t Red;
  uint8_t Reserved;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL) == 4);
