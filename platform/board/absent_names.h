// The stand-ins' PPIs, HOBs and boot steps that a board may leave out, named as the module names
// them. This is what the absent: notation accepts and what each name costs the boot; the boot
// runner's stand-in table (platform/boot/stand_ins.h) gives each the step and the install it
// skips, one row per StandInId, which that table checks when it is compiled. Adding a stand-in
// that can be left out means adding its id and row here and its row there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class StandInId : uint8_t {
  TraceHandleHob,
  SmramDescriptorHob,
  HashedTableHob,
  HookHostPpi,
  VariablePpi,
  PcdPpi,
  PiPcdPpi,
  PolicyTriggerPpi,
  PreMemPolicyPpi,
  PostMemPolicyPpi,
  BoardSettingPpi,
  BoardListPpi,
  BoardItemPpi,
  FlashRegionPpi,
  RecoveryFixupHob,
  MpServicesPpi,
  EndOfPeiPhasePpi,
  FirmwareVolumePpi,
  StallPpi,
  SaSsidTablePpi,
  PchSsidTablePpi,
  MicrocodeProviderPpi,
  PolicyByteHob,
};

struct AbsentName {
  StandInId id;
  std::string_view name;
  std::string_view leftOut;  // what the boot lacks without it
};

// In StandInId order.
inline constexpr AbsentName KnownAbsentNames[] = {
    {StandInId::TraceHandleHob, "TraceHandleHob", "the trace handle HOB: debug text has nowhere to go"},
    {StandInId::SmramDescriptorHob, "SmramDescriptorHob", "the SMRAM descriptors: no SMRAM range is made uncacheable"},
    {StandInId::HashedTableHob, "HashedTableHob", "the hashed table: the EC service block is left as the silicon code made it"},
    {StandInId::HookHostPpi, "HookHostPpi", "the hook host: PlatformHook is never picked up or called"},
    {StandInId::VariablePpi, "EFI_PEI_READ_ONLY_VARIABLE2_PPI", "the variable service: no variable can be read"},
    {StandInId::PcdPpi, "PCD_PPI", "the dynamic-setting service by token number: every token reads as 0"},
    {StandInId::PiPcdPpi, "EFI_PEI_PCD_PPI", "the dynamic-setting service by token space"},
    {StandInId::PolicyTriggerPpi, "PolicyTriggerPpi", "the policy gate: the Setup-driven update never starts"},
    {StandInId::PreMemPolicyPpi, "PreMemPolicyPpi", "the pre-memory policy table"},
    {StandInId::PostMemPolicyPpi, "PostMemPolicyPpi", "the post-memory policy table"},
    {StandInId::BoardSettingPpi, "BoardSettingPpi", "the board-setting queries"},
    {StandInId::BoardListPpi, "BoardListPpi", "the board-list queries"},
    {StandInId::BoardItemPpi, "BoardItemPpi", "the board module's item answers: the pad pair gets the board's tuning"},
    {StandInId::FlashRegionPpi, "FlashRegionPpi", "the flash regions: no flash range is protected"},
    {StandInId::RecoveryFixupHob, "RecoveryFixupHob", "the recovery module's range table: a recovery boot has none to clear"},
    {StandInId::MpServicesPpi, "EFI_PEI_MP_SERVICES_PPI", "the processor services: MpServicesCallback never runs"},
    {StandInId::EndOfPeiPhasePpi, "EFI_PEI_END_OF_PEI_PHASE_PPI", "the end of PEI: the cache map is never written"},
    {StandInId::FirmwareVolumePpi, "EFI_PEI_FIRMWARE_VOLUME_PPI", "the firmware-volume PPI: no file of the module's volume can be read"},
    {StandInId::StallPpi, "EFI_PEI_STALL_PPI", "the stall service: root-port links are checked without waiting"},
    {StandInId::SaSsidTablePpi, "SaSsidTablePpi", "the system-agent subsystem-ID table of another module: the board's own is written"},
    {StandInId::PchSsidTablePpi, "PchSsidTablePpi", "the PCH subsystem-ID table of another module: the board's own is written"},
    {StandInId::MicrocodeProviderPpi, "MicrocodeProviderPpi", "the microcode provider: only the microcode volume's patch is used"},
    {StandInId::PolicyByteHob, "PolicyByteHob", "the other module's HOB whose first byte the microcode step reads"},
};

inline constexpr size_t StandInCount = std::size(KnownAbsentNames);

constexpr bool AbsentNamesAreInIdOrder() {
  for (size_t i = 0; i < StandInCount; ++i)
    if (static_cast<size_t>(KnownAbsentNames[i].id) != i) return false;
  return true;
}
static_assert(AbsentNamesAreInIdOrder());

constexpr const AbsentName& AbsentNameOf(StandInId id) { return KnownAbsentNames[static_cast<size_t>(id)]; }

[[nodiscard]] bool IsKnownAbsentName(std::string_view name);

// The names above, comma-separated, for messages that list what is accepted.
std::string KnownAbsentNameList();

}  // namespace platform
