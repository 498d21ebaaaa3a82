// Fields of the silicon code's PchInterruptBlock (post-memory policy): one 4-byte entry per PCI
// function of bus 0 whose interrupt the PCH routes. The silicon code lays the entries out and names
// device and function; the board fills in pin and line.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr UINTN PchInterruptEntryCount = 0x1C;  // byte: entries that follow
inline constexpr UINTN PchInterruptEntries = 0x20;
inline constexpr UINTN PchInterruptEntrySize = 4;
inline constexpr UINTN PchInterruptEntryDevice = 0;
inline constexpr UINTN PchInterruptEntryFunction = 1;
inline constexpr UINTN PchInterruptEntryPin = 2;  // 1 = INTA ... 4 = INTD
inline constexpr UINTN PchInterruptEntryLine = 3;

constexpr UINTN PchInterruptEntryOffset(UINTN entry) { return PchInterruptEntries + PchInterruptEntrySize * entry; }

// Bus 0 devices whose routing the board's data file gives: 19 to 31.
inline constexpr uint8_t PchInterruptFirstDevice = 0x13;
inline constexpr uint8_t PchInterruptLastDevice = 0x1F;
