// The PCI functions of the default board that no device model of their own covers, described as
// a client board of the 0x4D80 family carries them: integrated graphics (0:2.0), the thermal
// device (0:4.0) and the neural accelerator (0:8.0) of the system agent; the USB 3 controller
// (0:20.0), the first I2C controller for the touchpad (0:21.0), SATA (0:23.0), SMBus (0:31.4) and
// the SPI controller's configuration function (0:31.5) of the PCH. Every other function of the
// subsystem-ID tables is absent (reads all ones), as on a board that leaves those blocks off.
#pragma once

#include "platform/board/board_description.h"

namespace platform {

void StoreDefaultPciFunctions(BoardDescription& board);

}  // namespace platform
