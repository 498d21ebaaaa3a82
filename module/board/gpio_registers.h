// The GPIO registers as the PCH private-register window shows them: pad ownership, the per-group
// registers by kind, and a pad's configuration dwords. Reads only, plus the plain register write
// that the lock-aware writers build on.
#pragma once

#include "module/board/gpio_groups.h"
#include "module/board/pad_config.h"

inline constexpr uint32_t PchPrivateWindowBase = 0xFD000000;

constexpr uint32_t PrivateRegisterAddress(uint16_t port, uint32_t offset) {
  return PchPrivateWindowBase | (static_cast<uint32_t>(port & 0xFF) << 16) | (offset & 0xFFFF);
}

// The register of a kind for register index r of a group (lock registers lie 8 bytes apart, the
// others 4); EFI_UNSUPPORTED for a kind the group does not have.
[[nodiscard]] EFI_STATUS GroupRegisterOffset(GpioRegisterKind kind, const GpioGroupInfo& group, uint32_t registerIndex,
                                             uint32_t* offset);

// The group value is not validated here; callers validate it.
[[nodiscard]] EFI_STATUS ReadGroupRegister(GpioRegisterKind kind, uint32_t group, uint32_t registerIndex,
                                           uint32_t* value);

// The pad's 2-bit ownership field: 0 means the host owns the pad. EFI_INVALID_PARAMETER for an
// invalid pad.
[[nodiscard]] EFI_STATUS PadOwner(PadRef pad, uint32_t* owner);
[[nodiscard]] BOOLEAN PadIsHostOwned(PadRef pad);

// DW0, DW1 or DW2 of a pad; callers validate the pad first.
uint32_t PadDwordAddress(PadRef pad, uint32_t k);
uint32_t ReadPadDword(PadRef pad, uint32_t k);
