// The board's PCI interrupt data file (0CAE55C0-65B3-4734-832A-74322E1C813A) as a firmware build
// makes it: the "$PCIDATA" table with its 345-byte records, somewhere inside bytes of other build
// data, LZMA-compressed by the board's encoder into a GUID-defined section right after the file
// header, so that the payload starts at file offset 0x30. The routing is plain board data; the
// file is rebuilt from it whenever it changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "module/pi/efi_types.h"

namespace platform {

struct BoardDescription;
struct BoardFile;

// One PciDataRecord: its bus, device and function and, per pin INTA..INTD, the first byte of the
// pin's 3-byte field (not 0: in use) and its 16-bit field (the interrupt line in the low byte).
struct PciInterruptRecord {
  uint8_t bus = 0;
  uint8_t device = 0;
  uint8_t function = 0;
  std::array<uint8_t, 4> inUse{};
  std::array<uint16_t, 4> lines{};
  bool operator==(const PciInterruptRecord&) const = default;
};

struct PciInterruptData {
  bool present = true;   // the file is in flash
  uint32_t volume = 0;   // index of the board volume that holds it
  std::vector<PciInterruptRecord> records;
  // Where the table starts in the decompressed data; the bytes before it and the trailing bytes
  // after the last record are other build data that never spell "$PCIDATA".
  uint32_t tableOffset = 0x40;
  uint32_t trailingBytes = 0x20;
  // The table's record count when it is to claim other than the records it holds.
  std::optional<uint32_t> claimedCount;
  bool signature = true;  // false: the data holds no "$PCIDATA" at all
};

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
