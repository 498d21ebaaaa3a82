// The firmware module that owns HookHostPpi. Its interface is 8 bytes of writable pool: a flag
// and the address of a hook, both 0 until some module (this one's client) fills them. Later the
// owner calls the hook, if the flag is 1 and the address is set, on the module stack, with a
// 32-bit value preset to all ones; what it returns and what it left in the value are recorded.
// What the value means to the owner is not modelled.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/efi_types.h"
#include "module/pi/hook_host_ppi.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct HookCallRecord {
  bool called = false;  // false: no hook was installed when the owner looked
  uint32_t flag = 0;
  uint32_t hookAddress = 0;
  EFI_STATUS status = 0;
  uint32_t value = 0;
};

class HookHost {
 public:
  static constexpr uint32_t PresetValue = 0xFFFFFFFF;

  HookHost() = default;
  HookHost(const HookHost&) = delete;
  HookHost& operator=(const HookHost&) = delete;

  // EFI_OUT_OF_RESOURCES when there is no pool for the interface; otherwise the install's status.
  [[nodiscard]] EFI_STATUS Install(PeiCore& core);
  const HookCallRecord& CallHook();

  HookHostInterface* Interface() const { return interface_; }
  const std::vector<HookCallRecord>& Calls() const { return calls_; }

 private:
  PeiCore* core_ = nullptr;
  HookHostInterface* interface_ = nullptr;
  std::vector<HookCallRecord> calls_;
};

}  // namespace platform
