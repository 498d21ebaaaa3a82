// The chipset devices as the board leaves them at reset, in the --set notation, so that hidden or
// absent functions and their status registers can be booted:
//   device:NAME=visible|hidden|absent   trace-hub0, trace-hub1, p2sb; host-bridge, lpc and me are
//                                       visible or absent; spi is always there
//   device:NAME.FIELD=V                 trace-hub0/1: bar, status; host-bridge: tolud (K, M or G
//                                       allowed, whole MiB), fc; lpc: io-decode, decode-enables,
//                                       generic0 to generic3 (the decode registers and their copies
//                                       behind port 0x88; a bit a register lacks is refused); spi:
//                                       hsfsts; me: status6c
#pragma once

#include <string>
#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// Makes the change after "device:"; throws InputError saying why it cannot be made (the board is
// then unchanged). An unknown device or field is refused with the known ones.
void ApplyDeviceSetting(BoardDescription& board, std::string_view target, std::string_view value);

// "device:NAME=visible|hidden|absent or device:NAME.FIELD=V (trace-hub0: .bar .status; ...)".
std::string DeviceForm();

}  // namespace platform
