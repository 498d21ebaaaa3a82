// The PCI interrupt routing a board's firmware build stores in flash, as plain board data: the
// records of the "$PCIDATA" table and where the table lies among the other build data. The file
// that carries it is built by pci_interrupt_data.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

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

}  // namespace platform
