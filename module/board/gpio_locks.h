// The configuration-lock and output-state-lock registers. Software reads them through the private
// window but the community ignores window writes to them: a change goes out as a GPIO lock/unlock
// sideband message, so that a lock cannot be undone by a stray memory write.
#pragma once

#include "module/board/gpio_groups.h"

// Kind ConfigLock or OutputLock: (current AND andMask) OR orMask, sent as one message. The
// message's status is the result.
[[nodiscard]] EFI_STATUS ModifyLockRegister(GpioRegisterKind kind, uint32_t group, uint32_t registerIndex,
                                            uint32_t andMask, uint32_t orMask);

// EFI_INVALID_PARAMETER unless the group and register index are valid.
[[nodiscard]] EFI_STATUS LockBits(uint32_t group, uint32_t registerIndex, uint32_t mask);
[[nodiscard]] EFI_STATUS LockOutputBits(uint32_t group, uint32_t registerIndex, uint32_t mask);
[[nodiscard]] EFI_STATUS UnlockBits(uint32_t group, uint32_t registerIndex, uint32_t mask);
[[nodiscard]] EFI_STATUS UnlockOutputBits(uint32_t group, uint32_t registerIndex, uint32_t mask);

// The pad's bit of its lock register (1 locked); EFI_INVALID_PARAMETER for an invalid pad.
[[nodiscard]] EFI_STATUS PadConfigLocked(PadRef pad, uint32_t* locked);
[[nodiscard]] EFI_STATUS PadOutputLocked(PadRef pad, uint32_t* locked);
[[nodiscard]] EFI_STATUS UnlockPadConfig(PadRef pad);
[[nodiscard]] EFI_STATUS UnlockPadOutput(PadRef pad);
