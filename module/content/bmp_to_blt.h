// The boot logo, an uncompressed bottom-up Windows BMP image of 1, 4, 8, 24 or 32 bits per pixel,
// turned into the top-down EFI_GRAPHICS_OUTPUT_BLT_PIXEL array that the graphics code shows.
#pragma once

#include "module/pi/bmp_image.h"
#include "module/pi/efi_types.h"

// 32-bit arithmetic that reports overflow: EFI_BUFFER_TOO_SMALL with *result 0xFFFFFFFF, or
// EFI_INVALID_PARAMETER for a null result.
EFI_STATUS CheckedMultiply32(uint32_t a, uint32_t b, uint32_t* result);
EFI_STATUS CheckedAdd32(uint32_t a, uint32_t b, uint32_t* result);

// Converts the image at image (imageSize bytes). With *blt null the pixel buffer is allocated here
// (pool below 0xFFF0 bytes, data pages otherwise) and *bltSize set to its size; with a caller's
// buffer smaller than the image needs, *bltSize is raised to that size and EFI_BUFFER_TOO_SMALL
// returned. Statuses: EFI_INVALID_PARAMETER (a null pointer), EFI_UNSUPPORTED (anything in the image
// this conversion does not take, including a palette image without its whole palette),
// EFI_OUT_OF_RESOURCES. *height and *width are stored once the buffer is there; a pixel depth
// other than 1, 4, 8, 24 or 32 is found only then, and an allocated buffer is then dropped
// (*blt back to null) but not released.
EFI_STATUS BmpToBlt(const void* image, uint32_t imageSize, void** blt, uint32_t* bltSize, uint32_t* height,
                    uint32_t* width);
