// The trace hubs' memory buffer: reserved on a normal boot, taken back from "TraceHubData" on S3
// resume (the trace hubs kept writing to it across the sleep), and handed to the silicon code in
// SiOptionBlock. The end-of-PEI cache set-up makes the same buffer uncacheable.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/policy_domain.h"

// SiOptionBlock dword holding the buffer's 32-bit physical base; 0 when there is none.
inline constexpr UINTN SiOptionTraceBufferOffset = 0x2C;

// The Setup bytes that size the buffer: the debug switch, then mode and the two buffer size
// indices of hub 0 (SaSetup) and of hub 1 (PchSetup).
inline constexpr UINTN SiSetupDebugEnableOffset = 0x01;
inline constexpr UINTN SaSetupTraceHubModeOffset = 0x8B;
inline constexpr UINTN PchSetupTraceHubModeOffset = 0x630;

// The code step, which is the whole domain: the variables it reads depend on the boot mode.
EFI_STATUS RecordTraceHubBuffer(PolicyDomainRun& run);

inline constexpr PolicyDomainBlock TraceHubBufferBlocks[] = {Uses(SiOptionBlockId)};
inline constexpr PolicyStep TraceHubBufferSteps[] = {CodeStep(RecordTraceHubBuffer)};

inline constexpr PolicyDomain TraceHubBufferDomain = {
    .Blocks = TraceHubBufferBlocks,
    .Steps = TraceHubBufferSteps,
};
static_assert(PolicyDomainWellFormed(TraceHubBufferDomain));

// The first domain update of the policy dispatcher. Always EFI_SUCCESS: no variable service, no
// remembered buffer or no memory all leave the field 0, and the boot goes on without tracing.
EFI_STATUS UpdateTraceHubBuffer();
