// The eMMC tuning values of the board's eMMC parts, chosen by the "EmmcSetup" variable that names
// the part fitted. Each row gives PchEmmcBlock's six tuning dwords from 0x20 on.
#pragma once

#include "module/pi/efi_types.h"

struct EmmcTuning {
  uint16_t Part;  // the "EmmcSetup" value
  uint32_t Values[6];
};

inline constexpr EmmcTuning EmmcTunings[] = {
    {0x15, {0x00000505, 0x00000C3D, 0x1C292929, 0x1C12192B, 0x00021808, 0x00001515}},
    {0x45, {0x00000505, 0x00000B0B, 0x1C292929, 0x1C0C0F3B, 0x0002181A, 0x00001414}},
    {0x70, {0x00000505, 0x00000B3B, 0x1C292929, 0x1C0D0D3B, 0x00021803, 0x00001515}},
    {0x90, {0x00000505, 0x0000343C, 0x1C282929, 0x1C104D3B, 0x00021821, 0x00001616}},
};

// The row of a part, or null for any other value (0 included: no readable "EmmcSetup").
const EmmcTuning* FindEmmcTuning(uint16_t part);
