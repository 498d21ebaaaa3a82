// The second stage of the CPU domain, run only at policy update level 2.
#pragma once

#include "module/pi/efi_types.h"

// The dynamic setting that takes the CPU byte Cpu[0xED] at this stage.
inline constexpr UINTN CpuStage2PcdToken = 218;

// "CpuSetup" into CpuPerThreadMemoryBlock and CpuFeatureBlock, the per-thread memory region, and
// dynamic setting 218. Always succeeds; missing blocks only skip their rows.
EFI_STATUS UpdateCpuPolicyStage2();
