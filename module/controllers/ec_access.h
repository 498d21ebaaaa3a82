// The embedded controller's legacy port pair. Each operation waits for the EC's buffer-full bits
// with a bound, so an EC that has hung costs a fixed time and never the boot.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr uint16_t EcDataPort = 0x62;
inline constexpr uint16_t EcCommandPort = 0x66;  // read: status
inline constexpr uint8_t EcStatusOutputFull = 1u << 0;  // a byte from the EC waits at the data port
inline constexpr uint8_t EcStatusInputFull = 1u << 1;   // the EC has not taken the last byte written

// Bound of every wait. A command counts 10 per 10 us wait (about 131 ms), a data byte 1 per 15 us
// wait (about 2 s): EC firmware answers a command at once but may take long over a data byte.
inline constexpr uint32_t EcWaitLimit = 0x20000;
inline constexpr uint32_t EcCommandWaitUs = 10;
inline constexpr uint32_t EcCommandWaitCount = 10;
inline constexpr uint32_t EcDataWaitUs = 15;

// Discards a stale output byte, waits for the input buffer, writes the command. EFI_TIMEOUT when
// either wait runs out; nothing is written then.
EFI_STATUS EcSendCommand(uint8_t command);
// EFI_DEVICE_ERROR when the input buffer never drains; nothing is written then.
EFI_STATUS EcWriteData(uint8_t data);
// EFI_TIMEOUT when no byte arrives; *data is untouched then.
EFI_STATUS EcReadData(uint8_t* data);
