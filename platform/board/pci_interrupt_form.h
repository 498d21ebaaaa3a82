// The board's PCI interrupt data file in the --set notation:
//   pci-data:N=BUS:DEV.FN:A,B,C,D   record N of the "$PCIDATA" table (N up to the record count:
//                                   N equal to it adds a record). Each pin INTA..INTD is LINE (in
//                                   use, routed to LINE), - (not in use, line 0) or USE/LINE (the
//                                   pin's in-use byte and its 16-bit line field as given)
//   pci-data:N=none                 removes record N; the later ones move up
//   pci-data=none                   no records (the table stays, with count 0)
//   pci-data-count=N|auto           the record count the table claims / the records it holds
//   pci-data-offset=N               where the table starts in the decompressed data
//   pci-data-trailing=N             bytes of other build data after the last record
//   pci-data-signature=on|off       off: the data holds no "$PCIDATA"
//   pci-data-file=VOLUME|none       the board volume that holds the file / no file
// Every change rebuilds the compressed file.
#pragma once

#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// Bounds that keep a scenario's data file within what one firmware volume can hold.
inline constexpr uint32_t MaxPciDataRecords = 512;
inline constexpr uint32_t MaxPciDataFiller = 0x100000;

// Each makes the change after its prefix ("pci-data:", "pci-data=", "pci-data-count=", ...);
// throws InputError saying why it cannot be made (the board is then unchanged).
void ApplyPciDataRecord(BoardDescription& board, std::string_view change);
void ApplyPciDataRecords(BoardDescription& board, std::string_view value);
void ApplyPciDataCount(BoardDescription& board, std::string_view value);
void ApplyPciDataOffset(BoardDescription& board, std::string_view value);
void ApplyPciDataTrailing(BoardDescription& board, std::string_view value);
void ApplyPciDataSignature(BoardDescription& board, std::string_view value);
void ApplyPciDataFile(BoardDescription& board, std::string_view value);

}  // namespace platform
