// Writes to a pad's configuration dwords and to the per-group event and ownership registers. A
// locked pad ignores such writes, so each write unlocks what guards the changed bits for its span
// and locks it again afterwards: pads can still be set up after every pad has been locked.
#pragma once

#include "module/board/gpio_groups.h"

// (DWk AND andMask) OR orMask for k = 0, 1, 2; callers validate the pad first. Bit 0 of the
// changed bits is the output state (of DW0; taken so for every k), guarded by the output lock;
// every other bit by the configuration lock.
void ModifyPadDword(PadRef pad, uint32_t k, uint32_t andMask, uint32_t orMask);

// Kinds HostOwnership, GpeEnable, SmiEnable, NmiEnable; EFI_UNSUPPORTED for any other kind and
// for a register the group does not have.
[[nodiscard]] EFI_STATUS ModifyGroupRegister(GpioRegisterKind kind, uint32_t group, uint32_t registerIndex,
                                             uint32_t andMask, uint32_t orMask);
