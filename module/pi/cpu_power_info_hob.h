// CpuPowerInfoHob: a snapshot of the processor's power registers for the phases after PEI, which
// can no longer read them as cheaply. A GUID HOB of 0x2F bytes; the offsets count from the HOB's
// start, and the two 16-bit fields at 0x1B and 0x1D are unaligned.
#pragma once

#include "module/pi/efi_types.h"

inline constexpr uint16_t CpuPowerInfoHobLength = 0x2F;

inline constexpr uint32_t CpuPowerInfoPresent = 0x18;           // byte: 1
inline constexpr uint32_t CpuPowerInfoPowerUnit = 0x19;         // byte: 1 << MSR 0x614 bits 3-0, kept to 8 bits
inline constexpr uint32_t CpuPowerInfoTimeUnit = 0x1A;          // byte: MSR 0x614 bits 19-16
inline constexpr uint32_t CpuPowerInfoPowerLimit2 = 0x1B;       // u16: MSR 0x610 bits 46-32
inline constexpr uint32_t CpuPowerInfoPowerLimit1 = 0x1D;       // u16: MSR 0x610 bits 14-0
inline constexpr uint32_t CpuPowerInfoTimeWindow1 = 0x1F;       // byte: MSR 0x610 bits 23-17
inline constexpr uint32_t CpuPowerInfoTurboRatios = 0x20;       // 6 bytes: MSR 0x1AD bytes 0-5
inline constexpr uint32_t CpuPowerInfoTurboRatioCount = 6;
inline constexpr uint32_t CpuPowerInfoCurrentLimit = 0x26;      // u16: MSR 0x601 bits 11-0
inline constexpr uint32_t CpuPowerInfoUnwritten = 0x28;         // 6 bytes the HOB leaves as created
inline constexpr uint32_t CpuPowerInfoUnwrittenSize = 6;
inline constexpr uint32_t CpuPowerInfoAesFeature = 0x2E;        // byte: CPUID leaf 1 ECX bit 25

inline constexpr uint32_t MsrPackagePowerLimit = 0x610;
inline constexpr uint32_t MsrPackagePowerSku = 0x614;
inline constexpr uint32_t MsrTurboRatioLimit = 0x1AD;
inline constexpr uint32_t MsrVrCurrentConfig = 0x601;
