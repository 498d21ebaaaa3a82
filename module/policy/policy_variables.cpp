/*
 * Fills a caller's buffer with one Setup variable, found by its catalogue name, vendor GUID and
 * size.
 */
#include "module/policy/policy_variables.h"

#include "module/core/pei_services.h"


EFI_STATUS ReadPolicyVariable(PolicyVariable variable, uint8_t* buffer) {
  const PolicyVariableInfo& info = PolicyVariables[static_cast<UINTN>(variable)];
  ZeroBytes(buffer, info.Size);
  UINTN size = info.Size;
  return GetVariable(info.Name, info.Vendor, &size, buffer);
}
