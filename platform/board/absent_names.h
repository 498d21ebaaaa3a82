// The stand-ins' PPIs, HOBs and boot steps that a board may leave out, named as the module names
// them. The boot runner asks BoardDescription::IsAbsent for each of these before it installs the
// piece; adding a stand-in that can be left out means adding its row here.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct AbsentName {
  std::string_view name;
  std::string_view leftOut;  // what the boot lacks without it
};

inline constexpr AbsentName KnownAbsentNames[] = {
    {"TraceHandleHob", "the trace handle HOB: debug text has nowhere to go"},
    {"SmramDescriptorHob", "the SMRAM descriptors: no SMRAM range is made uncacheable"},
    {"HookHostPpi", "the hook host: PlatformHook is never picked up or called"},
    {"EFI_PEI_READ_ONLY_VARIABLE2_PPI", "the variable service: no variable can be read"},
    {"PCD_PPI", "the dynamic-setting service by token number"},
    {"EFI_PEI_PCD_PPI", "the dynamic-setting service by token space"},
    {"PolicyTriggerPpi", "the policy gate: the Setup-driven update never starts"},
    {"PreMemPolicyPpi", "the pre-memory policy table"},
    {"PostMemPolicyPpi", "the post-memory policy table"},
    {"BoardSettingPpi", "the board-setting queries"},
    {"BoardListPpi", "the board-list queries"},
    {"EFI_PEI_MP_SERVICES_PPI", "the processor services: MpServicesCallback never runs"},
    {"EFI_PEI_END_OF_PEI_PHASE_PPI", "the end of PEI: the cache map is never written"},
};

[[nodiscard]] bool IsKnownAbsentName(std::string_view name);

// The names above, comma-separated, for messages that list what is accepted.
std::string KnownAbsentNameList();

}  // namespace platform
