// HookHostPpi: another module's PPI whose interface is writable memory of its own. A client that
// wants to be called later marks the interface and leaves the address of its hook there; the
// owner calls the hook when it reaches its own step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"

// The hook the owner calls: it may store a 32-bit answer through value.
using PlatformHookFunction = EFI_STATUS(EFIAPI*)(uint32_t* value);

struct HookHostInterface {
  uint32_t Installed;  // 0x00: 1 once a hook is installed
  uint32_t Hook;       // 0x04: a PlatformHookFunction
};
static_assert(offsetof(HookHostInterface, Hook) == 4);
static_assert(sizeof(HookHostInterface) == 8);

inline constexpr uint32_t HookHostHookInstalled = 1;
