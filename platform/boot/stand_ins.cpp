#include "platform/boot/stand_ins.h"

#include "module/pi/guids.h"
#include "platform/firmware/hashed_table_hob.h"
#include "platform/firmware/recovery_fixup_hob.h"
#include "platform/firmware/smram_descriptors.h"

namespace platform {
namespace {

EFI_STATUS InstallVolumePpi(StandInSet& set) { return set.volumePpi.Install(); }
EFI_STATUS InstallStall(StandInSet& set) { return set.stall.Install(set.core); }
EFI_STATUS InstallVariables(StandInSet& set) { return set.variables.Install(set.core); }
// This and the next adapter act on the same PcdPpi object but have a row each, so a board can
// leave out one interface and keep the other.
EFI_STATUS InstallPcdPpi(StandInSet& set) { return set.pcds.InstallPcdPpi(set.core); }
EFI_STATUS InstallPiPcdPpi(StandInSet& set) { return set.pcds.InstallPiPcdPpi(set.core); }
EFI_STATUS PublishTraceHandle(StandInSet& set) { return set.traceHandle.Publish(set.core); }

// The publisher reports failure by a null result; turning that into an error status is what lets
// the runner record a boot error. The other HOB adapters below do the same.
EFI_STATUS PublishSmram(StandInSet& set) {
  return PublishSmramDescriptors(set.core, set.board.smram) != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS PublishHashedTable(StandInSet& set) {
  return PublishHashedTableHob(set.core, set.board.hashedTable) != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS PublishRecoveryFixup(StandInSet& set) {
  return PublishRecoveryFixupHob(set.core, set.board.recoveryRanges) != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS InstallFlashRegions(StandInSet& set) { return set.flashRegions.Install(set.core); }
EFI_STATUS InstallBoardItems(StandInSet& set) { return set.boardItems.Install(set.core); }
EFI_STATUS PublishPolicyByte(StandInSet& set) {
  return set.core.AddGuidHob(PolicyByteHobGuid, set.board.policyByteHob) != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// Only a board that has a provider installs one; absent: then still leaves it out.
EFI_STATUS InstallMicrocodeProvider(StandInSet& set) {
  // Having no provider is a valid board, not a failure, so it returns EFI_SUCCESS and adds no boot
  // error.
  return set.board.microcodeProvider.installed ? set.microcodeProvider.Install(set.core) : EFI_SUCCESS;
}
// The board-list and board-setting adapters share one boardQueries object, as the two subsystem-ID
// adapters share ssidTables; separate rows keep each PPI separately removable.
EFI_STATUS InstallBoardList(StandInSet& set) { return set.boardQueries.InstallBoardListPpi(set.core); }
EFI_STATUS InstallBoardSetting(StandInSet& set) { return set.boardQueries.InstallBoardSettingPpi(set.core); }
EFI_STATUS InstallSaSsidTable(StandInSet& set) { return set.ssidTables.InstallSaTable(set.core); }
EFI_STATUS InstallPchSsidTable(StandInSet& set) { return set.ssidTables.InstallPchTable(set.core); }
// The three silicon adapters are methods of one SiliconCode object and take no core argument,
// unlike most installs here.
EFI_STATUS InstallPreMemPolicy(StandInSet& set) { return set.silicon.InstallPreMemPolicyPpi(); }
EFI_STATUS InstallPostMemPolicy(StandInSet& set) { return set.silicon.InstallPostMemPolicyPpi(); }
EFI_STATUS InstallPolicyTrigger(StandInSet& set) { return set.silicon.InstallPolicyTriggerPpi(); }
EFI_STATUS InstallHookHost(StandInSet& set) { return set.hookHost.Install(set.core); }
EFI_STATUS InstallMpServices(StandInSet& set) { return set.mpServices.Install(set.core); }

// The PEI core itself signals the end of PEI, with a PPI that has no interface.
EFI_STATUS SignalEndOfPei(StandInSet& set) { return set.core.InstallPpi(EndOfPeiPhasePpiGuid, nullptr); }

// Rows of one step are installed from top to bottom, so moving a row within its step changes what
// is already present when the next install runs. The checks below do not notice such a move; they
// compare steps, not rows inside a step.
constexpr StandIn Table[] = {
    // The PEI core's own, there before any module runs.
    {StandInId::FirmwareVolumePpi, "PEI core", BootStep::OtherModules, InstallVolumePpi},
    {StandInId::StallPpi, "PEI core", BootStep::OtherModules, InstallStall},
    {StandInId::VariablePpi, "variable module", BootStep::OtherModules, InstallVariables},
    {StandInId::PcdPpi, "PCD module", BootStep::OtherModules, InstallPcdPpi},
    {StandInId::PiPcdPpi, "PCD module", BootStep::OtherModules, InstallPiPcdPpi},
    {StandInId::TraceHandleHob, "trace-hub debug module", BootStep::OtherModules, PublishTraceHandle},
    // The SMM set-up has carved SMRAM out of the top of low memory and described it.
    {StandInId::SmramDescriptorHob, "SMM set-up", BootStep::OtherModules, PublishSmram},
    {StandInId::HashedTableHob, "table provider", BootStep::OtherModules, PublishHashedTable},
    {StandInId::RecoveryFixupHob, "recovery module", BootStep::OtherModules, PublishRecoveryFixup},
    {StandInId::FlashRegionPpi, "flash module", BootStep::OtherModules, InstallFlashRegions},
    {StandInId::PolicyByteHob, "silicon settings module", BootStep::OtherModules, PublishPolicyByte},
    {StandInId::BoardListPpi, "board-list module", BootStep::BoardData, InstallBoardList},
    {StandInId::BoardSettingPpi, "board-setting module", BootStep::BoardData, InstallBoardSetting},
    {StandInId::BoardItemPpi, "board-item module", BootStep::BoardData, InstallBoardItems},
    // Installed only when the board gives a table.
    {StandInId::SaSsidTablePpi, "system-agent table module", BootStep::BoardData, InstallSaSsidTable},
    {StandInId::PchSsidTablePpi, "PCH table module", BootStep::BoardData, InstallPchSsidTable},
    {StandInId::MicrocodeProviderPpi, "microcode provider", BootStep::BoardData, InstallMicrocodeProvider},
    // The tables first: installing the gate runs the module's update at once.
    {StandInId::PreMemPolicyPpi, "silicon code", BootStep::SiliconPolicy, InstallPreMemPolicy},
    {StandInId::PostMemPolicyPpi, "silicon code", BootStep::SiliconPolicy, InstallPostMemPolicy},
    {StandInId::PolicyTriggerPpi, "silicon code", BootStep::SiliconPolicy, InstallPolicyTrigger},
    {StandInId::HookHostPpi, "hook host", BootStep::HookHost, InstallHookHost},
    {StandInId::MpServicesPpi, "processor module", BootStep::ProcessorServices, InstallMpServices},
    {StandInId::EndOfPeiPhasePpi, "PEI core", BootStep::EndOfPei, SignalEndOfPei},
};

// Counts the rows for each id from 0 to StandInCount - 1. An id without a row gives 0 and a
// repeated one gives 2, and either stops the build through the assertion below. Adding a StandInId
// therefore requires adding its row too.
constexpr bool EveryStandInHasOneRow() {
  for (size_t id = 0; id < StandInCount; ++id) {
    size_t rows = 0;
    for (const StandIn& row : Table)
      if (static_cast<size_t>(row.id) == id) ++rows;
    if (rows != 1) return false;
  }
  // Catches a row whose id lies outside the counted range: the loop never matches it, but it makes
  // the table longer than StandInCount.
  return std::size(Table) == StandInCount;
}
static_assert(EveryStandInHasOneRow(), "every name absent: accepts needs exactly one row, and no row another");

// Compares each row with the one before it by the declared order of BootStep. Equal steps are
// fine; a BoardData row placed after a SiliconPolicy row returns false.
constexpr bool RowsAreInBootOrder() {
  for (size_t i = 1; i < std::size(Table); ++i)
    if (Table[i].step < Table[i - 1].step) return false;
  return true;
}
static_assert(RowsAreInBootOrder());

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole program and
// callers need not copy it.
std::span<const StandIn> StandIns() { return Table; }

}  // namespace platform
