// The notification callbacks the module hands to the PEI core, and the hook it hands to the
// owner of HookHostPpi.
#pragma once

#include "module/board_policy/recovery_hob_callback.h"  // registered by the board policy step
#include "module/pi/pei_services_table.h"

EFI_STATUS EFIAPI PolicyUpdateCallback(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* notify, void* ppi);
EFI_STATUS EFIAPI HookInstallCallback(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* notify, void* ppi);
EFI_STATUS EFIAPI EndOfPeiCallback(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* notify, void* ppi);
EFI_STATUS EFIAPI MpServicesCallback(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* notify, void* ppi);

EFI_STATUS EFIAPI PlatformHook(uint32_t* value);
