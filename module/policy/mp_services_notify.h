// The notification the post-memory policy update registers: once the MP services PPI is there, the
// module tells the modules that wait for it that the processors are ready.
#pragma once

#include "module/pi/guids.h"
#include "module/pi/pei_services_table.h"

EFI_STATUS EFIAPI MpServicesCallback(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* notify, void* ppi);

inline constexpr EFI_PEI_NOTIFY_DESCRIPTOR MpServicesNotify = {
    EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST, &MpServicesPpiGuid,
    MpServicesCallback};
