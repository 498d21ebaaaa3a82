// The default board's microcode: three updates in the microcode volume, of which the search takes
// the third, through its extended signature table. The first is of the first format (data size 0),
// for another stepping; the second is for this processor's signature but other platforms only, so
// the search steps over both before it finds the one that lists signature 0x706A8 with platform
// bit 0x02 as a second processor. No provider is installed; another module's PolicyByteHob is there
// with one data byte.
#pragma once

#include "platform/board/board_description.h"

namespace platform {

void StoreDefaultMicrocode(BoardDescription& board);

}  // namespace platform
