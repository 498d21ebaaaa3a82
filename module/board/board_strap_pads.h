// The board's strap-driven pad changes, made during the board policy update: two strap pads and a
// five-bit board ID decide which pads become plain GPIO inputs or lose their interrupt routing.
#pragma once

#include "module/board/gpio_groups.h"

inline constexpr PadRef StrapPadA{0x07020003};
inline constexpr PadRef StrapPadB{0x07020005};
// Board-ID bits 0 to 4.
inline constexpr PadRef BoardIdPads[] = {PadRef{0x07030000}, PadRef{0x07030001}, PadRef{0x07030002}, PadRef{0x07030003},
                                         PadRef{0x0706000F}};

// A strap or board-ID pad that cannot be read (not valid, not owned by the host) counts as 0.
uint32_t StrapLevel(PadRef pad);
uint32_t BoardId();

void ApplyBoardStrapPads();
