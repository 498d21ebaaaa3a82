// Processor microcode updates as the processor's loader takes them: a 48-byte header, the update
// data, and an optional extended signature table that names further processors the same data fits.
// Little-endian throughout; the fields are read one by one from flash, never through a pointer.
#pragma once

#include "module/pi/efi_types.h"

// ---- Update header ----
inline constexpr uint32_t MicrocodeHeaderVersionOffset = 0x00;
inline constexpr uint32_t MicrocodeRevisionOffset = 0x04;
inline constexpr uint32_t MicrocodeDateOffset = 0x08;  // BCD: month, day, year (0xMMDDYYYY)
inline constexpr uint32_t MicrocodeSignatureOffset = 0x0C;
inline constexpr uint32_t MicrocodeChecksumOffset = 0x10;
inline constexpr uint32_t MicrocodeLoaderRevisionOffset = 0x14;
inline constexpr uint32_t MicrocodeProcessorFlagsOffset = 0x18;
inline constexpr uint32_t MicrocodeDataSizeOffset = 0x1C;
inline constexpr uint32_t MicrocodeTotalSizeOffset = 0x20;
inline constexpr uint32_t MicrocodeHeaderSize = 0x30;

inline constexpr uint32_t MicrocodeHeaderVersion = 1;

// Updates of the first format leave both size fields 0: 2000 bytes of data behind the header,
// 2048 bytes in all, and no room for an extended signature table.
inline constexpr uint32_t MicrocodeDefaultDataSize = 2000;
inline constexpr uint32_t MicrocodeDefaultTotalSize = 0x800;

// Updates follow one another in the microcode file on 16-byte boundaries: the processor's loader
// takes an update only at such an address.
inline constexpr uint32_t MicrocodeUpdateAlignment = 16;

// ---- Extended signature table (at header + data) ----
inline constexpr uint32_t MicrocodeExtendedCountOffset = 0x00;
inline constexpr uint32_t MicrocodeExtendedChecksumOffset = 0x04;
inline constexpr uint32_t MicrocodeExtendedHeaderSize = 0x14;
inline constexpr uint32_t MicrocodeExtendedEntrySize = 12;
inline constexpr uint32_t MicrocodeExtendedEntrySignatureOffset = 0x00;
inline constexpr uint32_t MicrocodeExtendedEntryFlagsOffset = 0x04;
inline constexpr uint32_t MicrocodeExtendedEntryChecksumOffset = 0x08;
// A table that claims this many entries or more is not taken for one: the search ends there.
inline constexpr uint32_t MicrocodeExtendedCountLimit = 20;

// ---- Where the board keeps them ----
// The microcode firmware volume: a fixed place in the flash layout, not one the PEI core reports.
inline constexpr uint32_t MicrocodeVolumeAddress = 0xFFCD0000;

// IA32_PLATFORM_ID: bits 52-50 name the platform, one bit of the updates' processor flags.
inline constexpr uint32_t MsrPlatformId = 0x17;
inline constexpr uint32_t PlatformIdShift = 50;
inline constexpr uint32_t PlatformIdMask = 0x7;
