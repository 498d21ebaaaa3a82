// The PCI memory windows that later phases hand to the PCI bus driver, stored in dynamic PCD
// tokens at the end of PEI: the 32-bit window from the top of low usable memory up to its end,
// and, when SaSetup asks for it, two windows above 4 GiB.
#pragma once

#include "module/pi/efi_types.h"

// Tokens of the 32-bit window: its exclusive end as the build sets it (0 for 0xC0000000, where
// the ECAM window starts), rewritten here as the inclusive limit, and the two copies of base and
// limit that different consumers read.
inline constexpr UINTN PcdPciWindowEnd = 35;
inline constexpr UINTN PcdPciWindowBase = 168;
inline constexpr UINTN PcdPciWindowBaseCopy = 17;
inline constexpr UINTN PcdPciWindowLimitCopy = 56;
// Tokens of the windows above 4 GiB (base, inclusive limit).
inline constexpr UINTN PcdHighWindow1Base = 61;
inline constexpr UINTN PcdHighWindow1Limit = 34;
inline constexpr UINTN PcdHighWindow2Base = 101;
inline constexpr UINTN PcdHighWindow2Limit = 167;

inline constexpr uint32_t DefaultPciWindowEnd = 0xC0000000;
inline constexpr uint64_t HighWindowBase = 0x4000000000;   // 256 GiB
inline constexpr uint64_t HighWindowLimit = 0x7FFFFFFFFF;  // the top of the 39-bit address space

// The host bridge's top of low usable memory (0:0:0 register 0xBC, 1 MiB granular).
inline constexpr uint64_t TopOfLowUsableMemoryRegister = 0xBC;
inline constexpr uint32_t TopOfLowUsableMemoryMask = 0xFFF00000;

// SaSetup asks for the windows above 4 GiB with byte 0x86 at 1 or with byte 0x3C at 0x0F.
inline constexpr UINTN SaSetupAbove4GibOffset = 0x86;
inline constexpr UINTN SaSetupWindowSelectOffset = 0x3C;
inline constexpr uint8_t SaSetupWindowSelectHigh = 0x0F;

// Fails with the status of the variable-service lookup or of the "SaSetup" read; the 32-bit
// window tokens written before a failed read stay written. Nobody acts on the status.
EFI_STATUS UpdatePciWindowPcds();
