// The board's PCI interrupt data file (0CAE55C0-65B3-4734-832A-74322E1C813A) as a firmware build
// makes it: the "$PCIDATA" table with its 345-byte records, somewhere inside bytes of other build
// data, LZMA-compressed by the board's encoder into a GUID-defined section right after the file
// header, so that the payload starts at file offset 0x30. The routing is plain board data; the
// file is rebuilt from it whenever it changes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/board/board_description.h"

namespace platform {

// The bus 0 routing of devices 0x13 to 0x1F of the default board, with a record of a device below
// 0x13 and one of bus 1 as the firmware build leaves them in the table.
PciInterruptData DefaultPciInterruptData();

// The decompressed bytes of the file.
std::vector<uint8_t> PciInterruptDataBytes(const PciInterruptData& data);

// The file: one LZMA section of the normal header form holding those bytes.
BoardFile PciInterruptDataFile(const PciInterruptData& data);

// Puts the board's file into its volume (after the files already there), in place of any file of
// that name in any volume; without present, only removes it. Throws InputError for a volume index
// the board does not have.
void StorePciInterruptFile(BoardDescription& board);

}  // namespace platform
