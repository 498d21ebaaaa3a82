// What the PEI core calls the module through when the module's code runs natively from a loaded
// image: the runner of that image may abandon a call whose code can neither run nor be emulated
// (the module has stopped, as a processor that met an instruction it cannot execute), and the
// core's caller then sees AbandonedCallStatus where the module's status would be.
#pragma once

#include "module/pi/efi_types.h"

namespace platform {

// EFI_ABORTED: what the core's caller sees of a call into the module that did not come back.
inline constexpr EFI_STATUS AbandonedCallStatus = 0x80000015;

class ModuleCallGuard {
 public:
  // Runs function(context), or returns without having finished it when the module stopped.
  virtual void Call(void (*function)(void*), void* context) = 0;

 protected:
  ~ModuleCallGuard() = default;
};

}  // namespace platform
