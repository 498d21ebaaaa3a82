// The module's five notifications, each registered on its own as a one-entry list.
#pragma once

#include "module/core/entry/callbacks.h"
#include "module/pi/guids.h"

inline constexpr uint32_t NotifyCallbackEnd = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;
inline constexpr uint32_t NotifyDispatchEnd = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;

inline constexpr EFI_PEI_NOTIFY_DESCRIPTOR NotifyTable[5] = {
    {NotifyCallbackEnd, &PolicyTriggerPpiGuid, PolicyUpdateCallback},  // registered by BootFlow
    {NotifyCallbackEnd, &HookHostPpiGuid, HookInstallCallback},        // registered by BootFlow
    {NotifyCallbackEnd, &EndOfPeiPhasePpiGuid, EndOfPeiCallback},      // registered by BootFlow
    {NotifyDispatchEnd, &MpServicesPpiGuid, MpServicesCallback},       // registered by UpdateSiliconPolicy
    RecoveryHobNotify,                                                 // registered by SetFlashProtectedRanges
};

enum NotifyRow : UINTN {
  NotifyPolicyTrigger = 0,
  NotifyHookHost = 1,
  NotifyEndOfPei = 2,
  NotifyMpServices = 3,
  NotifyRecoveryHob = 4,
};
