// The second stage of the PCH domain, run only at policy update level 2 after the standard updates
// of every domain: "PchSetup" into the root-port, port summary, series-port, pin-port, general and
// switch G blocks. Missing blocks only skip their rows.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/pch_policy.h"
#include "module/policy/pch_port_rows.h"
#include "module/policy/pch_stage2_rows.h"
#include "module/policy/policy_domain.h"

inline constexpr PolicyDomainBlock PchStage2Blocks[] = {
    Uses(PchRootPortBlockId), Uses(PchPortSummaryBlockId), Uses(PchSeriesPortBlockId),
    Uses(PchPinPortBlockId),  Uses(PchGeneralBlockId),     Uses(PchSwitchBlockGId),
};
// Tested only for the result: the rows run on zeros when "PchSetup" cannot be read.
inline constexpr PolicyVariableRead PchStage2Variables[] = {ReadsTested(PolicyVariable::Pch)};
inline constexpr PolicyContextValue PchStage2Context[] = {QueryValue(PchContextSeries3, PchSeries3Query)};
inline constexpr PolicyStep PchStage2Steps[] = {
    RowsStep(PchRootPortStage2Rows),
    EntryRowsStep(PchRootPortStage2EntryRows, PchRootPortEntryCount),
    RowsStep(PchStage2Rows),
};

inline constexpr PolicyDomain PchStage2Domain = {
    .Blocks = PchStage2Blocks,
    .NeedsPostMemTable = true,
    .Variables = PchStage2Variables,
    .Context = PchStage2Context,
    .Steps = PchStage2Steps,
    .Result = PolicyDomainResult::TestedReadStatus,
};
static_assert(PolicyDomainWellFormed(PchStage2Domain));

// The status of the "PchSetup" read, or the failure to locate the post-memory table (then nothing
// is read or written). The dispatcher does not look at it.
EFI_STATUS UpdatePchPolicyStage2();
