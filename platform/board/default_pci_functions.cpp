/*
 * Turns a constant table into PCI function settings, one per row, appended to what the board's
 * list already holds, so a second call on the same board would list each function twice.
 */
#include "platform/board/default_pci_functions.h"

namespace platform {

namespace {

struct DefaultFunction {
  uint8_t device, function;
  const char* name;
  uint16_t deviceId;
  uint32_t classRevision;
  uint8_t headerType;
};

// classRevision keeps the class code in its upper 24 bits and the revision in the low byte:
// 0x0C033001 is class 0x0C, subclass 0x03, interface 0x30, revision 0x01.
constexpr DefaultFunction DefaultFunctions[] = {
    {2, 0, "graphics", 0x4E55, 0x03000001, 0x00},
    {4, 0, "thermal device", 0x4E03, 0x11800001, 0x00},
    {8, 0, "neural accelerator", 0x4E11, 0x08800001, 0x00},
    {20, 0, "USB 3 controller", 0x4DED, 0x0C033001, 0x80},
    {21, 0, "I2C controller 0", 0x4DE8, 0x0C800001, 0x80},
    {23, 0, "SATA controller", 0x4DD3, 0x01060101, 0x00},
    {31, 4, "SMBus controller", 0x4DA3, 0x0C050001, 0x80},
    {31, 5, "SPI controller", 0x4DA4, 0x0C800001, 0x80},
};

}  // namespace

void StoreDefaultPciFunctions(BoardDescription& board) {
  for (const DefaultFunction& row : DefaultFunctions) {
    BoardPciFunctionSettings function;
    function.device = row.device;
    function.function = row.function;
    function.name = row.name;
    function.deviceId = row.deviceId;
    function.classRevision = row.classRevision;
    function.headerType = row.headerType;
    board.chipset.boardFunctions.push_back(function);
  }
}

}  // namespace platform
