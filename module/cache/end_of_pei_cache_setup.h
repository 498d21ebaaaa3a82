// The processor's cache map for the rest of the boot, built once at the end of PEI: the legacy
// layout of the first megabyte in the fixed ranges, everything from the end of SMRAM up to 4 GiB
// uncacheable in power-of-two variable blocks, the trace-hub buffer uncacheable, write-back
// everywhere else. The map is built in an MtrrImage and written to the processor in one update.
#pragma once

#include "module/pi/efi_types.h"

// Types of the first megabyte: DOS memory write-back, the legacy video window uncacheable, the
// option-ROM and BIOS shadow area write-protect.
inline constexpr uint64_t LegacyVideoBase = 0xA0000;
inline constexpr uint64_t LegacyVideoLength = 0x20000;
inline constexpr uint64_t ShadowBase = 0xC0000;
inline constexpr uint64_t ShadowLength = 0x40000;

// An uncacheable area that would need a small block of its own just below SMRAM's end is grown
// down by that block instead, up to this size; the grown piece is reported as reserved memory.
inline constexpr uint64_t SmramRoundingLimit = 0x2000000;

// Offsets in the policy blocks that size and place the trace-hub buffer.
inline constexpr UINTN DebugEnableOffset = 0x1C;  // bits 3:0
inline constexpr uint8_t DebugEnableMask = 0x0F;
inline constexpr UINTN TraceHubModeOffset = 0x1C;
inline constexpr UINTN TraceHubSizeAOffset = 0x1D;
inline constexpr UINTN TraceHubSizeBOffset = 0x1E;
inline constexpr UINTN TraceHubBufferBaseOffset = 0x2C;  // SiOptionBlock, 32-bit physical base

// Success, or the status of the last cache request that counts: the trace-hub buffer's when it
// has one (a size and a base other than 0, which marks a buffer that could not be reserved),
// otherwise the last SMRAM block's, otherwise the HOB-list request's. On S3 resume nothing is
// done at all. Without MTRR support nothing is written and EFI_UNSUPPORTED comes back.
EFI_STATUS EndOfPeiCacheSetup();
