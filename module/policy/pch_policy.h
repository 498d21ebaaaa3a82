// The PCH domain of the Setup-driven policy update: "PchSetup" (with Setup, "SaSetup", dynamic
// settings and hardware probes) into the PCH blocks of the post-memory table, in the order the
// silicon code's consumers rely on. The pre-memory feature block is the one block it cannot do
// without; every other missing block only skips its rows.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/pch_device_rows.h"
#include "module/policy/pch_policy_rows.h"
#include "module/policy/pch_port_rows.h"
#include "module/policy/policy_domain.h"

// ---- Probes the context reads ----
uint32_t PchSeries3Query();
uint32_t PchSeriesPortCountQuery();
uint32_t PchHostBridgeFcIs4Query();
// 1 when PCI 0:0x14:3 reads vendor ID 0xFFFF: the pad-select entry then gets the board's own pads.
uint32_t PchFunction14Fn3AbsentQuery();

// ---- Code steps, in the order they run between the row tables ----
// The audio rows need both audio blocks; they add the verb-table list when the codec is there.
EFI_STATUS ApplyPchHdaRows(PolicyDomainRun& run);
// The feature flag from the pre-memory table and, only without it, the strap register's bit.
EFI_STATUS ReadPchStrapInputs(PolicyDomainRun& run);
EFI_STATUS DecidePchThrottle(PolicyDomainRun& run);
// The board's pin tables (dynamic settings 130 and 206) into the pin bytes of PchPinPortBlock.
EFI_STATUS ApplyPchPinTables(PolicyDomainRun& run);
// The board table of dynamic setting 79 into PchBoardMapBlock.
EFI_STATUS CopyPchBoardMap(PolicyDomainRun& run);

inline constexpr PolicyDomainBlock PchPolicyBlocks[] = {
    Needs(PreMemFeatureBlockId), Uses(PreMemHdaBlockId),
    Uses(PchSwitchBlockAId),     Uses(PchSwitchBlockBId),     Uses(PchSeriesPortBlockId), Uses(PchFlagSetBlockId),
    Uses(PchPortSummaryBlockId), Uses(PchRootPortBlockId),    Uses(PchHdaBlockId),        Uses(PchStrapBlockId),
    Uses(PchSwitchBlockCId),     Uses(PchMaskValueBlockId),   Uses(PchSwitchBlockDId),    Uses(PchModeBlockId),
    Uses(PchInterruptBlockId),   Uses(PchPadSelectBlockId),   Uses(PchGeneralBlockId),    Uses(PchLevelsBlockId),
    Uses(PchPinPortBlockId),     Uses(PchBoardMapBlockId),    Uses(PchEmmcBlockId),       Uses(PchTuningBlockId),
    Uses(PchSwitchBlockEId),     Uses(PchPadPairBlockId),     Uses(PchSwitchBlockFId),
};
// None of the statuses is tested: a variable that cannot be read maps as zeros.
inline constexpr PolicyVariableRead PchPolicyVariables[] = {
    Reads(PolicyVariable::Setup), Reads(PolicyVariable::Sa), Reads(PolicyVariable::Pch)};
inline constexpr PolicyContextValue PchPolicyContext[] = {
    QueryValue(PchContextSeries3, PchSeries3Query),
    QueryValue(PchContextSeriesPortCount, PchSeriesPortCountQuery),
    QueryValue(PchContextHostBridgeFcIs4, PchHostBridgeFcIs4Query),
    QueryValue(PchContextFunction14Fn3Absent, PchFunction14Fn3AbsentQuery),
    PcdBoolValue(PchContextGeneralSwitch, PchGeneralSwitchToken),
    PcdBoolValue(PchContextPortSwitch, PchPortSwitchToken),
    PcdBoolValue(PchContextThrottleSwitch1, PchThrottleSwitch1Token),
    PcdBoolValue(PchContextThrottleSwitch2, PchThrottleSwitch2Token),
    PcdBoolValue(PchContextLevelsSwitch, PchLevelsSwitchToken),
    Pcd8Value(PchContextPadSelectSetting0 + 0, PchPadSelectTokens[0]),
    Pcd8Value(PchContextPadSelectSetting0 + 1, PchPadSelectTokens[1]),
    Pcd8Value(PchContextPadSelectSetting0 + 2, PchPadSelectTokens[2]),
    Pcd8Value(PchContextPadSelectSetting0 + 3, PchPadSelectTokens[3]),
    Pcd8Value(PchContextPadSelectSetting0 + 4, PchPadSelectTokens[4]),
    Pcd8Value(PchContextPadSelectSetting0 + 5, PchPadSelectTokens[5]),
    ComputedValue(PchContextFeatureFlag),
    ComputedValue(PchContextStrapRegisterBit),
    ComputedValue(PchContextThrottle),
};
static_assert(PchContextPadSelectSetting0 + 6 == PchContextFeatureFlag);
static_assert(PchContextCount <= PolicyContextCapacity);

inline constexpr PolicyStep PchPolicySteps[] = {
    RowsStep(PchSwitchARows),
    RowsStep(PchSwitchBRows),
    RowsStep(PchSeriesPortRows),
    RowsStep(PchFlagSetRows),
    RowsStep(PchPortSummaryRows),
    RowsStep(PchRootPortBlockRows),
    EntryRowsStep(PchRootPortEntryRows, PchRootPortEntryCount),
    EntryRowsStep(PchRootPortLateEntryRows, PchRootPortEntryCount),
    RowsStep(PchRootPortSettingRows),
    EntryRowsStep(PchRootPortPairRows, PchRootPortPairCount),
    RowsStep(PchRootPortListRows),
    CodeStep(ApplyPchHdaRows),
    CodeStep(ReadPchStrapInputs),
    RowsStep(PchStrapRows),
    RowsStep(PchSwitchCRows),
    RowsStep(PchMaskValueRows),
    RowsStep(PchSwitchDRows),
    RowsStep(PchModeRows),
    RowsStep(PchInterruptRows),
    RowsStep(PchPadSelectRows),
    EntryRowsStep(PchPadSelectLargeEntryRows, PchPadLargeEntryCount),
    RowsStep(PchPadSelectLateRows),
    RowsStep(PchGeneralRows),
    CodeStep(DecidePchThrottle),
    RowsStep(PchLevelsRows),
    RowsStep(PchPinPortRows),
    CodeStep(ApplyPchPinTables),
    CodeStep(CopyPchBoardMap),
    RowsStep(PchEmmcRows),
    RowsStep(PchTuningRows),
    RowsStep(PchSwitchERows),
    RowsStep(PchPadPairRows),
    RowsStep(PchSwitchFRows),
};

inline constexpr PolicyDomain PchPolicyDomain = {
    .Blocks = PchPolicyBlocks,
    .Variables = PchPolicyVariables,
    .Context = PchPolicyContext,
    .Steps = PchPolicySteps,
};
static_assert(PolicyDomainWellFormed(PchPolicyDomain));

// EFI_SUCCESS, or EFI_NOT_FOUND (nothing read, nothing written) when the pre-memory table or its
// PreMemFeatureBlock is missing. The dispatcher does not look at it.
EFI_STATUS UpdatePchPolicy();
