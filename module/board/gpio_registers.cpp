/*
 * Turns a group or a pad into an address in the private-register window and reads the 32-bit
 * register there. The per-group registers go through GroupRegisterOffset, which picks the group
 * row's first offset for a kind, while ownership and pad dwords take their offsets from the row
 * directly. No value is kept between calls, so a caller that needs a stable view must hold on to
 * what it read.
 */
#include "module/board/gpio_registers.h"

#include "module/core/hw_access.h"

namespace {

constexpr uint32_t PadConfigBytes = 16;  // DW0 to DW2 and a reserved dword
constexpr uint32_t PadsPerOwnershipRegister = 8;
constexpr uint32_t OwnershipFieldMask = 0x3;

}  // namespace

EFI_STATUS GroupRegisterOffset(GpioRegisterKind kind, const GpioGroupInfo& group, uint32_t registerIndex,
                               uint32_t* offset) {
  // A kind that matches no case keeps this marker and ends as unsupported, with *offset left
  // unwritten.
  uint16_t first = GpioNoRegister;
  uint32_t stride = 4;
  switch (kind) {
    case GpioRegisterKind::HostOwnership: first = group.HostOwnOffset; break;
    case GpioRegisterKind::GpeEnable: first = group.GpeEnOffset; break;
    case GpioRegisterKind::SmiEnable: first = group.SmiEnOffset; break;
    case GpioRegisterKind::NmiEnable: first = group.NmiEnOffset; break;
    case GpioRegisterKind::ConfigLock: first = group.CfgLockOffset; stride = 8; break;
    case GpioRegisterKind::OutputLock: first = group.TxLockOffset; stride = 8; break;
  }
  if (first == GpioNoRegister) return EFI_UNSUPPORTED;
  *offset = first + stride * registerIndex;
  return EFI_SUCCESS;
}

EFI_STATUS ReadGroupRegister(GpioRegisterKind kind, uint32_t group, uint32_t registerIndex, uint32_t* value) {
  const GpioGroupInfo* info = GroupInfo(group);
  // A group index past the table names no row: there is no register to read.
  if (info == nullptr) return EFI_UNSUPPORTED;
  uint32_t offset = 0;
  const EFI_STATUS status = GroupRegisterOffset(kind, *info, registerIndex, &offset);
  if (EFI_ERROR(status)) return status;
  *value = MemRead32(PrivateRegisterAddress(info->Port, offset));
  return EFI_SUCCESS;
}

EFI_STATUS PadOwner(PadRef pad, uint32_t* owner) {
  if (!PadValid(pad)) return EFI_INVALID_PARAMETER;
  const GpioGroupInfo& info = *GroupInfo(PadGroup(pad));
  const uint32_t number = PadNumber(pad);
  // Eight 4-bit slots share a register: pad 13 is in the second one (OwnOffset + 4), its field
  // starting at bit 20.
  const uint32_t offset = info.OwnOffset + 4 * (number / PadsPerOwnershipRegister);
  const uint32_t value = MemRead32(PrivateRegisterAddress(info.Port, offset));
  *owner = (value >> (4 * (number % PadsPerOwnershipRegister))) & OwnershipFieldMask;
  return EFI_SUCCESS;
}

BOOLEAN PadIsHostOwned(PadRef pad) {
  uint32_t owner = 0;
  // A failed owner lookup counts as not host-owned, so an invalid pad gives FALSE.
  return !EFI_ERROR(PadOwner(pad, &owner)) && owner == 0 ? TRUE : FALSE;
}

uint32_t PadDwordAddress(PadRef pad, uint32_t k) {
  const GpioGroupInfo& info = *GroupInfo(PadGroup(pad));
  // Pad 3 with k = 1 lies 16 * 3 + 4 = 52 bytes past PadCfgOffset.
  return PrivateRegisterAddress(info.Port, info.PadCfgOffset + PadConfigBytes * PadNumber(pad) + 4 * k);
}

uint32_t ReadPadDword(PadRef pad, uint32_t k) { return MemRead32(PadDwordAddress(pad, k)); }
