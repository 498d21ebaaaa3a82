/*
 * Publishes a zeroed flag-and-address pair from the core's pool, then calls whatever hook a client
 * has stored there. Install must succeed before CallHook can call anything, and its core is kept
 * by pointer, so it has to outlive those calls.
 */
#include "platform/firmware/hook_host.h"

#include "module/pi/guids.h"

namespace platform {

EFI_STATUS HookHost::Install(PeiCore& core) {
  auto* interface = static_cast<HookHostInterface*>(core.AllocatePool(sizeof(HookHostInterface)));
  if (interface == nullptr) return EFI_OUT_OF_RESOURCES;
  *interface = {0, 0};
  const EFI_STATUS status = core.InstallPpi(HookHostPpiGuid, interface);
  if (status == EFI_SUCCESS) {
    core_ = &core;
    interface_ = interface;
  }
  return status;
}

const HookCallRecord& HookHost::CallHook() {
  HookCallRecord record;
  if (interface_ != nullptr) {
    record.flag = interface_->Installed;
    record.hookAddress = interface_->Hook;
  }
  if (record.flag == 1 && record.hookAddress != 0) {
    auto hook = reinterpret_cast<PlatformHookFunction>(static_cast<uintptr_t>(record.hookAddress));
    uint32_t value = PresetValue;
    record.status = core_->CallOnModuleStack([&] { return hook(&value); });
    record.value = value;
    record.called = true;
  }
  calls_.push_back(record);
  // The reference points into calls_, so a later CallHook can invalidate it when the vector grows.
  return calls_.back();
}

}  // namespace platform
