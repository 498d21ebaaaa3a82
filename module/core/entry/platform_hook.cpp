/*
 * Gives the owner of HookHostPpi the address of PlatformHook and answers its later calls. The
 * board settings are read at each call, not at installation, so the hook is installed even on a
 * board where it will refuse.
 */
#include "module/core/entry/callbacks.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/hook_host_ppi.h"

namespace {

// Board build settings that decide whether the hook host may proceed.
constexpr UINTN PcdHookBoardFamily = 205;
constexpr UINTN PcdHookBoardVariant = 170;
constexpr UINTN PcdHookEnabled = 192;

}  // namespace

EFI_STATUS EFIAPI HookInstallCallback(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*) {
  void* ppi = nullptr;
  const EFI_STATUS status = LocatePpi(&HookHostPpiGuid, &ppi);
  if (EFI_ERROR(status)) return status;

  auto* host = static_cast<HookHostInterface*>(ppi);
  host->Installed = HookHostHookInstalled;
  // The typed pointer lets the compiler check PlatformHook's signature before the address becomes
  // a bare 32-bit number.
  const PlatformHookFunction hook = &PlatformHook;
  host->Hook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hook));
  return status;
}

EFI_STATUS EFIAPI PlatformHook(uint32_t* value) {
  // Family 1 with variant 2 is refused whatever PcdHookEnabled says; a refusal leaves *value
  // untouched.
  if (PcdGet8(PcdHookBoardFamily) == 1 && PcdGet8(PcdHookBoardVariant) == 2) return EFI_UNSUPPORTED;
  if (!PcdGetBool(PcdHookEnabled)) return EFI_UNSUPPORTED;
  *value = 0;
  return EFI_SUCCESS;
}
