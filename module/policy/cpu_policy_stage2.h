// The second stage of the CPU domain, run only at policy update level 2: "CpuSetup" into
// CpuPerThreadMemoryBlock and CpuFeatureBlock, the per-thread memory region, and dynamic setting
// 218. Missing blocks only skip their rows.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/cpu_stage2_rows.h"
#include "module/policy/policy_domain.h"

// The dynamic setting that takes the CPU byte Cpu[0xED] at this stage.
inline constexpr UINTN CpuStage2PcdToken = 218;

// The code steps, in the order they run between the row tables.
EFI_STATUS ReservePerThreadRegion(PolicyDomainRun& run);
EFI_STATUS SetCpuStage2DynamicSetting(PolicyDomainRun& run);
EFI_STATUS ApplyCpuFeatureGroup(PolicyDomainRun& run);

inline constexpr PolicyDomainBlock CpuStage2Blocks[] = {Uses(CpuPerThreadMemoryBlockId), Uses(CpuFeatureBlockId)};
inline constexpr PolicyVariableRead CpuStage2Variables[] = {Reads(PolicyVariable::Cpu)};
inline constexpr PolicyStep CpuStage2Steps[] = {
    RowsStep(CpuPerThreadRows),
    CodeStep(ReservePerThreadRegion),
    RowsStep(CpuPerThreadFlagRows),
    CodeStep(SetCpuStage2DynamicSetting),
    RowsStep(CpuFeatureRows),
    CodeStep(ApplyCpuFeatureGroup),
};

inline constexpr PolicyDomain CpuStage2Domain = {
    .Blocks = CpuStage2Blocks,
    .Variables = CpuStage2Variables,
    .Steps = CpuStage2Steps,
};
static_assert(PolicyDomainWellFormed(CpuStage2Domain));

// Always succeeds.
EFI_STATUS UpdateCpuPolicyStage2();
