// The variables a boot can hold for the module, with the vendor GUIDs and read sizes the module
// uses, and the short names by which the mapping tables (and --set) refer to the Setup variables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "module/pi/efi_types.h"
#include "module/pi/guids.h"

namespace platform {

struct CatalogueVariable {
  std::string_view name;
  EFI_GUID vendor;
  uint32_t readSize;  // the buffer size the module passes to GetVariable
};

inline constexpr CatalogueVariable VariableCatalogue[] = {
    {"Setup", SetupGuid, 3600},
    {"PchSetup", PchSetupGuid, 1919},
    {"SaSetup", SaSetupGuid, 1018},
    {"CpuSetup", CpuSetupGuid, 667},
    {"MeSetup", MeSetupGuid, 297},
    {"SiSetup", SiSetupGuid, 7},
    {"TraceHubData", TraceHubDataGuid, 4},
    {"EmmcSetup", EmmcSetupGuid, 2},
    // The Super I/O logical devices: two serial ports and the parallel port.
    {"NV_SIO0_LD0", SioSetupGuid, 3},
    {"NV_SIO0_LD1", SioSetupGuid, 3},
    {"NV_SIO0_LD2", SioSetupGuid, 3},
};

struct VariableShortName {
  std::string_view shortName;  // as in Setup[x], Pch.w[x], Cpu.d[x]
  std::string_view name;
};

inline constexpr VariableShortName VariableShortNames[] = {
    {"Setup", "Setup"}, {"Pch", "PchSetup"}, {"Sa", "SaSetup"},
    {"Cpu", "CpuSetup"}, {"Me", "MeSetup"}, {"Si", "SiSetup"},
};

// The catalogue entry of a variable named by its stored name or by its short name; null when
// the name is neither.
const CatalogueVariable* ResolveVariableName(std::string_view nameOrShortName);

// "Setup, PchSetup, ... (short: Setup, Pch, ...)", for messages that list what is accepted.
std::string AcceptedVariableNames();

}  // namespace platform
