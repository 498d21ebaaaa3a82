// The board's PCI interrupt routing data, which the firmware build produces and stores LZMA
// compressed in a firmware file: the "$PCIDATA" table and its records, and the place of the
// compressed payload in that file. The board's flash builder writes the same layout.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr EFI_GUID PciInterruptDataFileGuid = MakeGuid("0CAE55C0-65B3-4734-832A-74322E1C813A");

// The file holds one GUID-defined section of the normal form right after its 24-byte header; the
// .lzma payload starts where that section's 24-byte header ends and runs to the end of the file.
inline constexpr UINTN PciDataPayloadOffset = 0x30;

// ---- PciDataTable ----
// "$PCIDATA", read as two little-endian words.
inline constexpr uint32_t PciDataSignatureLow = 0x49435024;   // "$PCI"
inline constexpr uint32_t PciDataSignatureHigh = 0x41544144;  // "DATA"
inline constexpr UINTN PciDataSignatureSize = 8;
inline constexpr UINTN PciDataRecordCountOffset = 0x18;  // 32-bit
inline constexpr UINTN PciDataRecordsOffset = 0x20;      // records back to back, no padding

// ---- PciDataRecord ----
inline constexpr UINTN PciDataRecordSize = 345;
inline constexpr UINTN PciDataRecordBus = 8;
inline constexpr UINTN PciDataRecordDevice = 9;
inline constexpr UINTN PciDataRecordFunction = 10;
inline constexpr UINTN PciDataRecordPins = 4;  // INTA to INTD
// First byte of pin u's 3-byte field, not 0 when the pin is in use.
constexpr UINTN PciDataRecordPinInUse(UINTN pin) { return 0x1D + 3 * pin; }
// Low byte of pin u's 16-bit field: the interrupt line the pin is routed to.
constexpr UINTN PciDataRecordPinLine(UINTN pin) { return 0x29 + 2 * pin; }
static_assert(PciDataRecordPinLine(PciDataRecordPins - 1) + 2 <= PciDataRecordSize);
