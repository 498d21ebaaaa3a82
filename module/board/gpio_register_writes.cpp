#include "module/board/gpio_register_writes.h"

#include "module/board/gpio_locks.h"
#include "module/board/gpio_registers.h"
#include "module/core/hw_access.h"

namespace {

constexpr uint32_t OutputStateBit = PadDw0OutputState;

bool IsEventEnable(GpioRegisterKind kind) {
  return kind == GpioRegisterKind::GpeEnable || kind == GpioRegisterKind::SmiEnable ||
         kind == GpioRegisterKind::NmiEnable;
}

}  // namespace

void ModifyPadDword(PadRef pad, uint32_t k, uint32_t andMask, uint32_t orMask) {
  const uint32_t changed = ~andMask | orMask;
  uint32_t locked = 0;
  bool configUnlocked = false;
  if ((changed & ~OutputStateBit) != 0 && !EFI_ERROR(PadConfigLocked(pad, &locked)) && locked == 1) {
    (void)UnlockPadConfig(pad);
    configUnlocked = true;
  }
  locked = 0;
  bool outputUnlocked = false;
  if ((changed & OutputStateBit) != 0 && !EFI_ERROR(PadOutputLocked(pad, &locked)) && locked == 1) {
    (void)UnlockPadOutput(pad);
    outputUnlocked = true;
  }

  const uint32_t address = PadDwordAddress(pad, k);
  MemWrite32(address, (MemRead32(address) & andMask) | orMask);

  // The lock steps' statuses are not looked at: a lock that did not open leaves the write without
  // effect, which the hardware shows.
  if (configUnlocked) (void)LockBits(PadGroup(pad), PadRegisterIndex(pad), PadBit(pad));
  if (outputUnlocked) (void)LockOutputBits(PadGroup(pad), PadRegisterIndex(pad), PadBit(pad));
}

EFI_STATUS ModifyGroupRegister(GpioRegisterKind kind, uint32_t group, uint32_t registerIndex, uint32_t andMask,
                               uint32_t orMask) {
  if (kind != GpioRegisterKind::HostOwnership && !IsEventEnable(kind)) return EFI_UNSUPPORTED;
  const GpioGroupInfo* info = GroupInfo(group);
  uint32_t offset = 0;
  if (info == nullptr) return EFI_UNSUPPORTED;
  const EFI_STATUS status = GroupRegisterOffset(kind, *info, registerIndex, &offset);
  if (EFI_ERROR(status)) return status;

  // The event enables of a pad belong to its configuration: the configuration lock guards them.
  // The whole register's locked pads are opened for the write, as one message, and closed again.
  uint32_t locked = 0;
  if (IsEventEnable(kind)) {
    if (EFI_ERROR(ReadGroupRegister(GpioRegisterKind::ConfigLock, group, registerIndex, &locked))) locked = 0;
    if (locked != 0 && (locked & (~andMask | orMask)) != 0)
      (void)UnlockBits(group, registerIndex, locked);
    else
      locked = 0;
  }

  const uint32_t address = PrivateRegisterAddress(info->Port, offset);
  MemWrite32(address, (MemRead32(address) & andMask) | orMask);

  if (locked != 0) (void)LockBits(group, registerIndex, locked);
  return EFI_SUCCESS;
}
