// One stored row of an uncompressed BMP image, at 1, 4, 8, 24 or 32 bits per pixel, turned into
// EFI_GRAPHICS_OUTPUT_BLT_PIXEL values: Blue, Green and Red of each output pixel are written, its
// reserved byte keeps what it held.
#pragma once

#include "module/pi/bmp_image.h"
#include "module/pi/efi_types.h"

// Reads the row up to its padding (a whole dword), the byte before the row, and for a palette
// depth the palette's entries and the byte before the palette; BmpToBlt's image always has
// both bytes, its headers. Another depth writes nothing.
void ConvertBmpRow(const uint8_t* row, uint16_t bitsPerPixel, uint32_t width, const uint8_t* palette,
                   EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out);
