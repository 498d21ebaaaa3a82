// The end-of-PEI callback that undoes the recovery module's range table in a recovery boot, and the
// notification that asks for it; SetFlashProtectedRanges registers it.
#pragma once

#include "module/pi/guids.h"
#include "module/pi/pei_services_table.h"

EFI_STATUS EFIAPI RecoveryHobCallback(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* notify, void* ppi);

inline constexpr EFI_PEI_NOTIFY_DESCRIPTOR RecoveryHobNotify = {
    EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST, &EndOfPeiPhasePpiGuid,
    RecoveryHobCallback};
