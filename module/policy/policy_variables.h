// The Setup variables that the policy updates translate, with the read size each reader asks for.
// The sizes are those of the setup menus' storage layouts; a reader always asks for exactly this
// many bytes into a buffer of exactly this size.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/guids.h"

// The sources of the mapping rows: Setup[x], Pch[x], Sa[x], Cpu[x], Me[x], Si[x].
enum class PolicyVariable : uint8_t { Setup, Pch, Sa, Cpu, Me, Si };
inline constexpr UINTN PolicyVariableCount = 6;

struct PolicyVariableInfo {
  const char16_t* Name;
  const EFI_GUID* Vendor;
  UINTN Size;
};

inline constexpr PolicyVariableInfo PolicyVariables[PolicyVariableCount] = {
    {u"Setup", &SetupGuid, 3600},
    {u"PchSetup", &PchSetupGuid, 1919},
    {u"SaSetup", &SaSetupGuid, 1018},
    {u"CpuSetup", &CpuSetupGuid, 667},
    {u"MeSetup", &MeSetupGuid, 297},
    {u"SiSetup", &SiSetupGuid, 7},
};

constexpr UINTN PolicyVariableSize(PolicyVariable variable) {
  return PolicyVariables[static_cast<UINTN>(variable)].Size;
}

inline constexpr UINTN SetupSize = PolicyVariableSize(PolicyVariable::Setup);
inline constexpr UINTN PchSetupSize = PolicyVariableSize(PolicyVariable::Pch);
inline constexpr UINTN SaSetupSize = PolicyVariableSize(PolicyVariable::Sa);
inline constexpr UINTN CpuSetupSize = PolicyVariableSize(PolicyVariable::Cpu);
inline constexpr UINTN MeSetupSize = PolicyVariableSize(PolicyVariable::Me);
inline constexpr UINTN SiSetupSize = PolicyVariableSize(PolicyVariable::Si);

// Reads one variable into buffer, which must hold PolicyVariableSize(variable) bytes. The buffer is
// zero-filled first and the size is set afresh for this read, so a read that fails or returns fewer
// bytes leaves zeros behind, never the previous reader's data or stack contents: most updates map
// the buffer without looking at the status.
[[nodiscard]] EFI_STATUS ReadPolicyVariable(PolicyVariable variable, uint8_t* buffer);
