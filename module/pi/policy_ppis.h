// Interfaces of the silicon code's and the board modules' PPIs that the policy update calls. Only
// the members this module calls are given a type; the rest keep their slot.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/pei_services_table.h"

// PolicyTriggerPpi: installed by the silicon code once its tables are ready for the Setup-driven
// update; the first member says whether the update may go ahead.
struct PolicyTriggerInterface {
  EFI_STATUS(EFIAPI* UpdateAllowed)();
};

// BoardListPpi: the first member takes the PEI services, the address of a 32-bit result and a list
// of 32-bit values; the list the module passes ends with 0xFF and then 0.
struct BoardListInterface {
  EFI_STATUS(EFIAPI* Query)(PeiServicesPtr services, uint32_t* result, ...);
};

// BoardSettingPpi: the second member reads one board setting of the named setting space into a
// buffer; Size is in/out.
struct BoardSettingInterface {
  void* First;
  EFI_STATUS(EFIAPI* GetSetting)(PeiServicesPtr services, uint32_t setting, const EFI_GUID* space, uint32_t* size,
                                 void* buffer);
};
static_assert(offsetof(BoardSettingInterface, GetSetting) == 4);

// The setting space of the board settings the module reads.
inline constexpr EFI_GUID BoardSettingSpaceGuid = MakeGuid("417ACEE0-6FA9-4A82-99D7-F9B1DD271E48");
