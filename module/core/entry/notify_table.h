// The module's five notifications, each registered on its own as a one-entry list. The rows that
// the entry registers are kept here; a row that a later step registers is declared beside that step
// and only listed here.
#pragma once

#include "module/core/entry/callbacks.h"
#include "module/pi/guids.h"
#include "module/policy/mp_services_notify.h"

inline constexpr uint32_t NotifyCallbackEnd = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;
inline constexpr uint32_t NotifyDispatchEnd = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;

inline constexpr EFI_PEI_NOTIFY_DESCRIPTOR PolicyTriggerNotify = {NotifyCallbackEnd, &PolicyTriggerPpiGuid, PolicyUpdateCallback};
inline constexpr EFI_PEI_NOTIFY_DESCRIPTOR HookHostNotify = {NotifyCallbackEnd, &HookHostPpiGuid, HookInstallCallback};
inline constexpr EFI_PEI_NOTIFY_DESCRIPTOR EndOfPeiNotify = {NotifyCallbackEnd, &EndOfPeiPhasePpiGuid, EndOfPeiCallback};
// Registered by SetFlashProtectedRanges in recovery boots.
inline constexpr EFI_PEI_NOTIFY_DESCRIPTOR RecoveryHobNotify = {NotifyCallbackEnd, &EndOfPeiPhasePpiGuid, RecoveryHobCallback};

inline constexpr const EFI_PEI_NOTIFY_DESCRIPTOR* NotifyTable[5] = {
    &PolicyTriggerNotify,  // registered by BootFlow
    &HookHostNotify,       // registered by BootFlow
    &EndOfPeiNotify,       // registered by BootFlow
    &MpServicesNotify,     // registered by UpdateSiliconPolicy
    &RecoveryHobNotify,    // registered by SetFlashProtectedRanges
};

enum NotifyRow : UINTN {
  NotifyPolicyTrigger = 0,
  NotifyHookHost = 1,
  NotifyEndOfPei = 2,
  NotifyMpServices = 3,
  NotifyRecoveryHob = 4,
};
