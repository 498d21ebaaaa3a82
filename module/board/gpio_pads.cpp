#include "module/board/gpio_pads.h"

#include "module/board/gpio_locks.h"
#include "module/board/gpio_register_writes.h"
#include "module/board/gpio_registers.h"
#include "module/board/gpio_unlock_hob.h"

namespace {

constexpr uint32_t SciRoutingAsked = RoutingGiven | RoutingSci;
constexpr uint32_t SmiRoutingAsked = RoutingGiven | RoutingSmi;
constexpr uint32_t ConfigLockUnlock = LockCodeConfigUnlock << LockCodeShift;

bool Usable(PadRef pad) { return PadValid(pad) && PadIsHostOwned(pad); }

// Clears the pad's bit of a group register when asked, then sets it when asked.
EFI_STATUS ModifyPadBit(GpioRegisterKind kind, PadRef pad, bool clear, bool set) {
  const uint32_t bit = PadBit(pad);
  return ModifyGroupRegister(kind, PadGroup(pad), PadRegisterIndex(pad), clear ? ~bit : 0xFFFFFFFF, set ? bit : 0);
}

}  // namespace

EFI_STATUS ConfigurePad(PadRef pad, const PadConfig& config) {
  if (!Usable(pad)) return EFI_UNSUPPORTED;
  const uint32_t w0 = config.Word0;
  if ((w0 & SciRoutingAsked) == SciRoutingAsked && (config.Word1 & (LockCodeConfigPart << LockCodeShift)) != ConfigLockUnlock)
    return EFI_INVALID_PARAMETER;

  const PadRegisterChange change = PadConfigToRegisters(config, PadGroup(pad));
  ModifyPadDword(pad, 0, ~change.Dw0Mask, change.Dw0Value);
  ModifyPadDword(pad, 1, ~change.Dw1Mask, change.Dw1Value);

  // An SMI handler finds its pad through the GPIO driver's registers, whatever the record says.
  if ((w0 & SmiRoutingAsked) == SmiRoutingAsked)
    (void)ModifyPadBit(GpioRegisterKind::HostOwnership, pad, true, true);
  else
    (void)ModifyPadBit(GpioRegisterKind::HostOwnership, pad, (w0 & HostOwnershipClear) != 0,
                       (w0 & HostOwnershipSet) != 0);

  // Groups without a GPE-enable register route nothing to SCI; the step passes them over.
  (void)ModifyPadBit(GpioRegisterKind::GpeEnable, pad, (w0 & RoutingGiven) != 0, (w0 & RoutingSci) != 0);

  // A group without the register cannot give the routing: an error only when the record asks for it.
  EFI_STATUS status = ModifyPadBit(GpioRegisterKind::NmiEnable, pad, (w0 & RoutingGiven) != 0, (w0 & RoutingNmi) != 0);
  if (status == EFI_UNSUPPORTED && (w0 & RoutingNmi) != 0) return status;
  status = ModifyPadBit(GpioRegisterKind::SmiEnable, pad, (w0 & RoutingGiven) != 0, (w0 & RoutingSmi) != 0);
  if (status == EFI_UNSUPPORTED && (w0 & RoutingSmi) != 0) return status;

  const uint32_t code = PadLockCode(config);
  if (code == 0) return EFI_SUCCESS;
  // A GPIO output that the record leaves at the default output lock is driven later by the OS:
  // it stays output-unlocked.
  const bool gpioOutput = (w0 & PadModeField) == PadModeGpio && (w0 & DirectionField) == DirectionOutputOnly;
  const uint32_t outputPart = gpioOutput && (code & LockCodeOutputPart) == 0 ? LockCodeOutputUnlock
                                                                              : code & LockCodeOutputPart;
  return RecordPadUnlock(pad, (code & LockCodeConfigPart) | outputPart);
}

EFI_STATUS ReadPadConfig(PadRef pad, PadConfig* config) {
  if (!Usable(pad)) return EFI_UNSUPPORTED;
  PadRegisterState state{};
  state.Dw0 = ReadPadDword(pad, 0);
  state.Dw1 = ReadPadDword(pad, 1);
  uint32_t hostOwnership = 0;
  state.DriverOwned = !EFI_ERROR(ReadGroupRegister(GpioRegisterKind::HostOwnership, PadGroup(pad),
                                                   PadRegisterIndex(pad), &hostOwnership)) &&
                      (hostOwnership & PadBit(pad)) != 0;
  uint32_t locked = 0;
  state.ConfigLocked = !EFI_ERROR(PadConfigLocked(pad, &locked)) && locked == 1;
  locked = 0;
  state.OutputLocked = !EFI_ERROR(PadOutputLocked(pad, &locked)) && locked == 1;
  *config = PadConfigFromRegisters(state, config->Word1);
  return EFI_SUCCESS;
}

EFI_STATUS ReadPadInput(PadRef pad, uint32_t* level) {
  if (!PadValid(pad)) return EFI_INVALID_PARAMETER;
  if (!PadIsHostOwned(pad)) return EFI_UNSUPPORTED;
  *level = (ReadPadDword(pad, 0) & PadDw0InputState) != 0 ? 1 : 0;
  return EFI_SUCCESS;
}

BOOLEAN ReadPadLevel(BoardPadRef value) {
  const PadRef pad = PadRefFromBoard(value);
  if (!Usable(pad)) return FALSE;
  const uint32_t dw0 = ReadPadDword(pad, 0);
  const bool outputOnly = (dw0 & PadDw0OutputBufferDisabled) == 0 && (dw0 & PadDw0InputBufferDisabled) != 0;
  return (dw0 & (outputOnly ? PadDw0OutputState : PadDw0InputState)) != 0 ? TRUE : FALSE;
}
