/*
 * Reads and changes pad lock bits, 32 pads to a register. Changes meet in ModifyLockRegister,
 * which reads the register, merges the masks and sends the result through the sideband. The four
 * bit functions check group and register first, then differ only in register kind and masks. The
 * pad functions split a pad reference into group, register and bit for them.
 */
#include "module/board/gpio_locks.h"

#include "module/board/gpio_registers.h"
#include "module/core/hw_access.h"

namespace {

constexpr uint8_t LockMessageFunctionId = 0;

// Writes the result only on success, so a caller that ignores the status must preset it. Pad
// number 35 is bit 3 of register 1.
EFI_STATUS PadLockBit(GpioRegisterKind kind, PadRef pad, uint32_t* locked) {
  if (!PadValid(pad)) return EFI_INVALID_PARAMETER;
  uint32_t value = 0;
  const EFI_STATUS status = ReadGroupRegister(kind, PadGroup(pad), PadRegisterIndex(pad), &value);
  if (EFI_ERROR(status)) return status;
  *locked = (value & PadBit(pad)) != 0 ? 1 : 0;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ModifyLockRegister(GpioRegisterKind kind, uint32_t group, uint32_t registerIndex, uint32_t andMask,
                              uint32_t orMask) {
  uint32_t current = 0;
  if (GroupAndRegisterValid(group, registerIndex) && EFI_ERROR(ReadGroupRegister(kind, group, registerIndex, &current)))
    current = 0;
  const GpioGroupInfo* info = GroupInfo(group);
  uint32_t offset = 0;
  // GroupInfo and the kind are tested before the offset is worked out; a refusal here sends no
  // message.
  if (info == nullptr || (kind != GpioRegisterKind::ConfigLock && kind != GpioRegisterKind::OutputLock) ||
      EFI_ERROR(GroupRegisterOffset(kind, *info, registerIndex, &offset)))
    return EFI_UNSUPPORTED;
  // The message carries the whole register, so the other pads' bits must come from the read. With
  // 0x5 read, locking mask 0x2 sends 0x7 and unlocking mask 0x4 sends 0x1.
  uint32_t value = (current & andMask) | orMask;
  uint8_t response = 0;
  return SidebandMessage(static_cast<uint8_t>(info->Port), SidebandGpioLockUnlock, offset, FALSE,
                         LockMessageFunctionId, &value, &response);
}

EFI_STATUS LockBits(uint32_t group, uint32_t registerIndex, uint32_t mask) {
  if (!GroupAndRegisterValid(group, registerIndex)) return EFI_INVALID_PARAMETER;
  return ModifyLockRegister(GpioRegisterKind::ConfigLock, group, registerIndex, 0xFFFFFFFF, mask);
}

EFI_STATUS LockOutputBits(uint32_t group, uint32_t registerIndex, uint32_t mask) {
  if (!GroupAndRegisterValid(group, registerIndex)) return EFI_INVALID_PARAMETER;
  return ModifyLockRegister(GpioRegisterKind::OutputLock, group, registerIndex, 0xFFFFFFFF, mask);
}

EFI_STATUS UnlockBits(uint32_t group, uint32_t registerIndex, uint32_t mask) {
  if (!GroupAndRegisterValid(group, registerIndex)) return EFI_INVALID_PARAMETER;
  return ModifyLockRegister(GpioRegisterKind::ConfigLock, group, registerIndex, ~mask, 0);
}

EFI_STATUS UnlockOutputBits(uint32_t group, uint32_t registerIndex, uint32_t mask) {
  if (!GroupAndRegisterValid(group, registerIndex)) return EFI_INVALID_PARAMETER;
  return ModifyLockRegister(GpioRegisterKind::OutputLock, group, registerIndex, ~mask, 0);
}

EFI_STATUS PadConfigLocked(PadRef pad, uint32_t* locked) { return PadLockBit(GpioRegisterKind::ConfigLock, pad, locked); }

EFI_STATUS PadOutputLocked(PadRef pad, uint32_t* locked) { return PadLockBit(GpioRegisterKind::OutputLock, pad, locked); }

// PadGroup keeps the chipset code, so UnlockBits turns down a pad reference made for another
// chipset.
EFI_STATUS UnlockPadConfig(PadRef pad) { return UnlockBits(PadGroup(pad), PadRegisterIndex(pad), PadBit(pad)); }

EFI_STATUS UnlockPadOutput(PadRef pad) { return UnlockOutputBits(PadGroup(pad), PadRegisterIndex(pad), PadBit(pad)); }
