// The default board's boot logo and graphics data file, made when the board is built.
//
// The logo is a 24-bit bottom-up BMP of 96 x 64 pixels: a white border two pixels wide, three
// horizontal bands (red at the top, green, blue at the bottom) and a yellow 8 x 8 square in the
// top-left corner inside the border, so that a person looking at the converted buffer sees at once
// whether it came out upside down or mirrored. The graphics data file is a 32-byte record of the
// graphics code: the ASCII tag "GFXDATA" and a NUL, a 16-bit version (1), a 16-bit count of the
// display entries (1), then one entry (a 16-bit width and height of the panel, 1920 x 1080, and a
// 32-bit refresh rate in millihertz, 60000), zero-padded.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/efi_types.h"

namespace platform {

// The name of the board's own graphics data file, which PCD 278 points at.
inline constexpr EFI_GUID DefaultGraphicsDataFileGuid = MakeGuid("3B1A6F2C-8E5D-4C47-9A0B-6D2E1F7C5A94");

inline constexpr uint32_t DefaultLogoWidth = 96;
inline constexpr uint32_t DefaultLogoHeight = 64;

std::vector<uint8_t> DefaultLogoBmp();
std::vector<uint8_t> DefaultGraphicsData();

}  // namespace platform
