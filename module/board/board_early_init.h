// The board's set-up at entry: one Setup byte into a dynamic setting, the pads that Setup lists for
// up to four devices, and then the lock of every pad.
#pragma once

#include "module/board/pad_config.h"
#include "module/pi/efi_types.h"

// Where Setup keeps what this step reads.
inline constexpr UINTN SetupReadSize = 3600;
inline constexpr UINTN PchSetupReadSize = 1919;
inline constexpr UINTN SetupPcd129SourceOffset = 0x52D;
inline constexpr UINTN SetupPadListEnableOffset = 0x6C;  // + k, one byte per list
inline constexpr UINTN SetupPadListOffset = 0x70;        // + 0x28 k
inline constexpr UINTN SetupPadListSize = 0x28;
inline constexpr UINTN SetupPadLists = 4;
inline constexpr UINTN PchSetupPcd129GuardOffset = 0x650;

// Offsets inside one SetupPadList record.
inline constexpr UINTN PadListKindOffset = 0x09;
inline constexpr uint8_t PadListKindPads = 1;
inline constexpr UINTN PadListCountOffset = 0x10;
inline constexpr UINTN PadListPadNumberOffset = 0x1C;  // + i
inline constexpr UINTN PadListGroupIndexOffset = 0x20;  // + i

// A count byte reaches at most pad 254 of the last list: inside the read buffer, so only the
// variable's own size bounds a list.
static_assert(SetupPadListOffset + SetupPadListSize * (SetupPadLists - 1) + PadListGroupIndexOffset + 0xFE < SetupReadSize);

inline constexpr UINTN PcdSetupByteCopy = 129;
inline constexpr UINTN PcdApplySetupPadLists = 7;

// GPIO mode, driver-owned, output only, no routing, reset domain 0x05, termination code 0, default
// locks: the devices' enable and reset lines, which the OS drivers then drive.
inline constexpr PadConfig SetupPadListConfig = {0x050082E1, 0x00000001};

// The status of LockAllPads.
[[nodiscard]] EFI_STATUS BoardEarlyInit();
void CopySetupByteToPcd();
void ConfigureSetupListedPads();
