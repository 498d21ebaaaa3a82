// The Setup bytes and PchGeneralBlock fields that two steps of the board sequence share: the
// selection bits are written first from the PCH step's copies and again, by other rules, from the
// late step's fresh copies.
#pragma once

#include "module/pi/efi_types.h"

// Setup bytes that describe how the board is built up.
inline constexpr UINTN SetupBuildA = 0xAA3;
inline constexpr UINTN SetupBuildB = 0xC15;

inline constexpr uint16_t GeneralSelection = 0x1C;
inline constexpr uint8_t GeneralSelectionA = 1;
inline constexpr uint8_t GeneralSelectionB = 3;
inline constexpr uint16_t GeneralOptions = 0x24;

inline constexpr UINTN RootPortCount = 8;
inline constexpr uint16_t RootPortStride = 44;
