// Requests to the PMC through its IPC mailbox, the fixed register window at 0xFE000000. Only the
// crash-log command (0xA6) is sent; its sub-command selects what the PMC does.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr uint32_t PmcIpcCommandRegister = 0xFE000000;
inline constexpr uint32_t PmcIpcStatusRegister = 0xFE000004;
inline constexpr uint32_t PmcIpcWriteBuffer = 0xFE000080;
inline constexpr uint32_t PmcIpcReadBuffer = 0xFE000090;
inline constexpr UINTN PmcIpcBufferWords = 4;

// Command 0xA6 (crash log) with a write-data size of 4 bytes; the sub-command goes in bits 12-15.
inline constexpr uint32_t PmcIpcCrashLogCommand = 0x000400A6;
inline constexpr uint32_t PmcIpcSubCommandShift = 12;
inline constexpr uint32_t PmcIpcStatusBusy = 1u << 0;
inline constexpr uint32_t PmcIpcStatusError = 1u << 1;

// The PMC answers within microseconds; 100,000 waits of 10 us (about a second) only run out when
// it has hung, and the boot must not hang with it.
inline constexpr uint32_t PmcIpcMaxWaits = 100000;
inline constexpr uint32_t PmcIpcWaitMicroseconds = 10;

inline constexpr uint32_t PmcCrashLogDiscover = 1;
inline constexpr uint32_t PmcCrashLogClear = 4;
inline constexpr uint32_t PmcCrashLogRearm = 6;

// Sends one crash-log sub-command. readBuffer may be null; it is filled only on success.
// EFI_TIMEOUT when the PMC stays busy, EFI_DEVICE_ERROR when it raises its error bit.
EFI_STATUS PmcIpcCommand(uint32_t subCommand, const uint32_t (&writeBuffer)[PmcIpcBufferWords],
                         uint32_t* readBuffer);
