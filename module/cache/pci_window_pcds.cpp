#include "module/cache/pci_window_pcds.h"

#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/policy/policy_variables.h"

namespace {

void UpdateLowWindow() {
  const uint32_t top = PciExRead32(PciAddress(0, 0, 0, TopOfLowUsableMemoryRegister)) & TopOfLowUsableMemoryMask;
  uint32_t end = PcdGet32(PcdPciWindowEnd);
  if (end == 0) end = DefaultPciWindowEnd;
  // A window of no size is left as the build described it.
  if (end == top) return;
  PcdSet32(PcdPciWindowBase, top);
  PcdSet32(PcdPciWindowEnd, end - 1);
  PcdSet32(PcdPciWindowBaseCopy, top);
  PcdSet32(PcdPciWindowLimitCopy, end - 1);
}

void OpenHighWindows() {
  (void)PcdSet64Value(PcdHighWindow1Base, HighWindowBase);
  (void)PcdSet64Value(PcdHighWindow1Limit, HighWindowLimit);
  (void)PcdSet64Value(PcdHighWindow2Base, HighWindowBase);
  (void)PcdSet64Value(PcdHighWindow2Limit, HighWindowLimit);
  // Window 1 is read back through the PCD service after the writes; the values themselves are
  // not needed here, but a PCD driver that dropped a set shows up in its own read log.
  (void)PcdGet64(PcdHighWindow1Base);
  (void)PcdGet64(PcdHighWindow1Limit);
}

}  // namespace

EFI_STATUS UpdatePciWindowPcds() {
  void* variables = nullptr;
  const EFI_STATUS located = LocatePpi(&ReadOnlyVariable2PpiGuid, &variables);
  if (EFI_ERROR(located)) return located;

  UpdateLowWindow();

  uint8_t saSetup[SaSetupSize];
  const EFI_STATUS read = ReadPolicyVariable(PolicyVariable::Sa, saSetup);
  if (EFI_ERROR(read)) return read;
  if (saSetup[SaSetupAbove4GibOffset] == 1 || saSetup[SaSetupWindowSelectOffset] == SaSetupWindowSelectHigh)
    OpenHighWindows();
  return EFI_SUCCESS;
}
