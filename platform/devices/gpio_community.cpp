/*
 * Models the registers of one GPIO community as an array of dwords over a contiguous offset span,
 * with a parallel array of placements that says what each dword is. Window accesses and sideband
 * messages meet in Decodes, which must pass before an offset is turned into a slot, and then in
 * Read or Write. Write works out from the register's kind and the pad locks which bits may change,
 * reports the others and merges the rest; lock registers change through GpioLockUnlock instead.
 * Host-side queries read the live state or the power-on snapshot by the same rules, so the two can
 * be compared.
 */
#include "platform/devices/gpio_community.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/machine/machine.h"

namespace platform {

namespace {

// DW0: the input state (bit 1) is the pad's own and bits 2-7 and 13-16 are reserved; in DW1 only
// the termination is software's, the interrupt select being assigned by the hardware.
constexpr uint32_t Dw0ReadOnly = 0x000000FEu | 0x0001E000u;
constexpr uint32_t Dw1Writable = PadDw1TermMask;
constexpr unsigned OwnerBitsPerPad = 4;
// Each pad has a 4-bit slot, but only its low two bits hold the owner: pad 11 sits at shift 4 *
// (11 & 7) = 12, so its field is mask 0x3000.
constexpr uint32_t OwnerFieldMask = 0x3;

bool IsEnable(GpioRegisterKind kind) {
  return kind == GpioRegisterKind::GpeEnable || kind == GpioRegisterKind::SmiEnable ||
         kind == GpioRegisterKind::NmiEnable;
}

bool IsLock(GpioRegisterKind kind) {
  return kind == GpioRegisterKind::ConfigLock || kind == GpioRegisterKind::OutputLock;
}

// The pad's bit within its 32-pad register; the caller picks the register with pad >> 5. Pad 37 is
// bit 5 of register 1.
uint32_t Bit(uint16_t pad) { return 1u << (pad & 31); }

// What a community's registers are follows from its table and port alone; every boot builds the
// same communities, so each thread lays a community out once.
struct GpioCommunityLayout {
  std::vector<uint8_t> groups;
  uint16_t first = 0;
  // One entry per dword of the span, in offset order, so that (offset - first) / 4 indexes this
  // and resetValues alike.
  std::vector<GpioRegisterPlacement> slots;
  std::vector<uint32_t> resetValues;
};

// Finds the span first, then fills every dword as plain storage, and lastly puts the mapped
// registers over it.
GpioCommunityLayout LayOut(GpioTableId table, uint8_t port) {
  GpioCommunityLayout layout;
  const std::vector<GpioRegisterPlacement> map = GpioRegisterMap(table, port);
  const auto groupRows = GpioGroups(table);
  // Starting values for the minimum and maximum searches below.
  uint32_t first = 0xFFFF, end = 0;
  for (size_t g = 0; g < groupRows.size(); ++g) {
    if (groupRows[g].port != port) continue;
    layout.groups.push_back(static_cast<uint8_t>(g));
    // Asking for pad number padCount gives the offset just past the last pad: 24 pads from 0x700
    // end at 0x700 + 16 * 24 = 0x880.
    end = std::max<uint32_t>(end, GpioPadConfigOffset(groupRows[g], groupRows[g].padCount, 0));
  }
  for (const GpioRegisterPlacement& reg : map) first = std::min<uint32_t>(first, reg.offset);
  // Without a register the minimum would stay 0xFFFF and end - first could wrap to a huge count;
  // an empty span makes every access fail to decode.
  if (map.empty()) first = end = 0;
  layout.first = static_cast<uint16_t>(first);

  const size_t dwords = (end - first) / 4;
  layout.slots.assign(dwords, GpioRegisterPlacement{});
  // Storage dwords get their own offset too, since messages describe a register from its
  // placement.
  for (size_t i = 0; i < dwords; ++i) layout.slots[i].offset = static_cast<uint16_t>(first + 4 * i);
  // The lower group's row decides a register that two rows lay out: it comes first in the map.
  std::vector<bool> placed(dwords, false);
  for (const GpioRegisterPlacement& reg : map) {
    const size_t slot = (reg.offset - first) / 4;
    if (placed[slot]) continue;
    placed[slot] = true;
    layout.slots[slot] = reg;
  }

  // Anything that is not a pad's DW0 or DW1 starts at zero, locks and enables included.
  layout.resetValues.assign(dwords, 0);
  for (size_t i = 0; i < dwords; ++i) {
    if (layout.slots[i].kind == GpioRegisterKind::PadDw0) layout.resetValues[i] = GpioResetDw0;
    if (layout.slots[i].kind == GpioRegisterKind::PadDw1) layout.resetValues[i] = GpioResetDw1;
  }
  return layout;
}

// The cache is per thread and so needs no mutex. Map nodes do not move when others are added, so
// the returned reference stays valid while the thread lives.
const GpioCommunityLayout& LayoutOf(GpioTableId table, uint8_t port) {
  thread_local std::map<std::pair<GpioTableId, uint8_t>, GpioCommunityLayout> layouts;
  auto found = layouts.find({table, port});
  if (found == layouts.end()) found = layouts.emplace(std::pair{table, port}, LayOut(table, port)).first;
  return found->second;
}

}  // namespace

// Presets go straight into the stored values, past the lock and read-only rules of Write;
// otherwise a preset could not set a lock or an owner.
GpioCommunity::GpioCommunity(Machine& machine, GpioTableId table, uint8_t port, const GpioSettings& settings)
    : machine_(machine), table_(table), port_(port), name_(fmt::format("GPIO community 0x{:02X}", port)) {
  const GpioCommunityLayout& layout = LayoutOf(table, port);
  const auto groupRows = GpioGroups(table);
  groups_ = layout.groups;
  first_ = layout.first;
  slots_ = layout.slots;
  now_.values = layout.resetValues;
  now_.inputs.assign(slots_.size(), 0);
  // The settings cover the whole table, so pads of other ports are passed over here, as are groups
  // or pads the table lacks.
  for (const auto& [id, preset] : settings.pads) {
    if (id.group >= groupRows.size() || groupRows[id.group].port != port || id.pad >= groupRows[id.group].padCount)
      continue;
    const GpioGroupRow& row = groupRows[id.group];
    // Replaces only the bits under the mask, because ownership, host ownership and lock registers
    // are shared by several pads.
    const auto set = [this](uint32_t offset, uint32_t mask, uint32_t bits) {
      uint32_t& value = now_.values[Slot(offset)];
      value = (value & ~mask) | (bits & mask);
    };
    const unsigned index = id.pad >> 5;
    // The input state bit stays clear in storage; Read composes it from the input level.
    if (preset.dw0) set(GpioPadConfigOffset(row, id.pad, 0), ~PadDw0RxState, *preset.dw0);
    if (preset.dw1) set(GpioPadConfigOffset(row, id.pad, 1), 0xFFFFFFFF, *preset.dw1);
    if (preset.input) now_.inputs[Slot(GpioPadConfigOffset(row, id.pad, 0))] = *preset.input ? 1 : 0;
    if (preset.owner) {
      const unsigned shift = OwnerBitsPerPad * (id.pad & 7);
      set(GpioOwnershipOffset(row, id.pad), OwnerFieldMask << shift, uint32_t{*preset.owner} << shift);
    }
    // The all-ones value is cut down to this pad's bit by the mask, so neighbouring pads keep
    // theirs.
    if (preset.hostOwn) set(GpioBitRegisterOffset(row.hostOwnOffset, index), Bit(id.pad), *preset.hostOwn ? ~0u : 0);
    if (preset.cfgLock) set(GpioLockRegisterOffset(row.cfgLockOffset, index), Bit(id.pad), *preset.cfgLock ? ~0u : 0);
    if (preset.txLock) set(GpioLockRegisterOffset(row.txLockOffset, index), Bit(id.pad), *preset.txLock ? ~0u : 0);
  }
  // A first snapshot, so that PowerOnPad has an answer even if MarkPowerOn is never called.
  powerOn_ = now_;
}

void GpioCommunity::MarkPowerOn() { powerOn_ = now_; }

// For DW0, bit 1 is the input level exclusive-or the invert bit: a low pad with bit 23 set reads
// as 1. Other kinds return the stored value.
uint32_t GpioCommunity::Read(const State& state, const std::vector<GpioRegisterPlacement>& slots, size_t slot) {
  const uint32_t value = state.values[slot];
  if (slots[slot].kind != GpioRegisterKind::PadDw0) return value;
  const bool inverted = (value & PadDw0RxInvert) != 0;
  const bool seen = (state.inputs[slot] != 0) != inverted;
  return (value & ~PadDw0RxState) | (seen ? PadDw0RxState : 0);
}

uint32_t GpioCommunity::ReadAt(const State& state, uint32_t offset) const {
  return InSpan(offset) ? Read(state, slots_, Slot(offset)) : 0;
}

// Rounds down to the dword, so 0x7B2 gives the register at 0x7B0.
uint32_t GpioCommunity::Peek(uint16_t offset) const { return ReadAt(now_, offset & ~3u); }

GpioPadRegisters GpioCommunity::PadIn(const State& state, uint8_t group, uint16_t pad) const {
  const GpioGroupRow& row = Row(group);
  const unsigned index = pad >> 5;
  // A register the group lacks reads as a clear bit. The test comes before the offset is formed,
  // as the marker 0xFFFF is no base to add to.
  const auto bit = [&](uint16_t base, bool lock) {
    if (base == NoGpioRegister) return false;
    const uint32_t offset = lock ? GpioLockRegisterOffset(base, index) : GpioBitRegisterOffset(base, index);
    return (ReadAt(state, offset) & Bit(pad)) != 0;
  };
  GpioPadRegisters regs;
  regs.dw0 = ReadAt(state, GpioPadConfigOffset(row, pad, 0));
  regs.dw1 = ReadAt(state, GpioPadConfigOffset(row, pad, 1));
  regs.dw2 = ReadAt(state, GpioPadConfigOffset(row, pad, 2));
  regs.owner = static_cast<uint8_t>((ReadAt(state, GpioOwnershipOffset(row, pad)) >> (OwnerBitsPerPad * (pad & 7))) &
                                    OwnerFieldMask);
  regs.hostOwn = bit(row.hostOwnOffset, false);
  regs.gpeEn = bit(row.gpeEnOffset, false);
  regs.smiEn = bit(row.smiEnOffset, false);
  regs.nmiEn = bit(row.nmiEnOffset, false);
  regs.cfgLock = bit(row.cfgLockOffset, true);
  regs.txLock = bit(row.txLockOffset, true);
  return regs;
}

GpioPadRegisters GpioCommunity::Pad(uint8_t group, uint16_t pad) const { return PadIn(now_, group, pad); }
GpioPadRegisters GpioCommunity::PowerOnPad(uint8_t group, uint16_t pad) const { return PadIn(powerOn_, group, pad); }

// Touches the live state only; the power-on snapshot keeps its level until MarkPowerOn.
void GpioCommunity::SetInputLevel(uint8_t group, uint16_t pad, bool high) {
  const uint32_t offset = GpioPadConfigOffset(Row(group), pad, 0);
  if (InSpan(offset)) now_.inputs[Slot(offset)] = high ? 1 : 0;
}

// Any kind other than ConfigLock selects the output lock.
bool GpioCommunity::LockBit(GpioRegisterKind lock, uint8_t group, uint16_t pad) const {
  const GpioGroupRow& row = Row(group);
  const uint16_t base = lock == GpioRegisterKind::ConfigLock ? row.cfgLockOffset : row.txLockOffset;
  return (ReadAt(now_, GpioLockRegisterOffset(base, pad >> 5)) & Bit(pad)) != 0;
}

// The lock message can set bits above the last pad, so they are masked off: for a 24-pad group
// only 0x00FFFFFF counts.
uint32_t GpioCommunity::LockedPads(uint8_t group, uint16_t index) const {
  return ReadAt(now_, GpioLockRegisterOffset(Row(group).cfgLockOffset, index)) &
         GpioExistingPadMask(Row(group).padCount, index);
}

// The span is tested on the full 64-bit offset, so callers may narrow it to 32 bits afterwards
// without losing anything.
bool GpioCommunity::Decodes(uint64_t offset, AccessWidth width, const char* access) {
  if (!InSpan(offset)) {
    machine_.GuestErrors().Report(fmt::format("{}: {}-byte {} at +0x{:X}: no GPIO group has a register there", name_,
                                              Bytes(width), access, offset));
    return false;
  }
  if (width != AccessWidth::Dword || offset % 4 != 0) {
    machine_.GuestErrors().Report(fmt::format(
        "{}: {}-byte {} at +0x{:X}: GPIO registers take aligned 4-byte accesses only", name_, Bytes(width), access,
        offset));
    return false;
  }
  return true;
}

// The offset must have passed Decodes: Slot subtracts the span's start without a check.
uint32_t GpioCommunity::Read(uint32_t offset) { return Read(now_, slots_, Slot(offset)); }

void GpioCommunity::Refuse(std::string_view access, uint32_t value, const GpioRegisterPlacement& reg, uint32_t bits,
                           std::string_view why) {
  machine_.GuestErrors().Report(fmt::format("{}: {} of 0x{:08X} to {}: bits 0x{:08X} stay as they are ({})", name_,
                                            access, value, GpioRegisterText(reg), bits, why));
}

// Refusals are judged against the value software would read, so writing back a value just read
// from an ordinary register reports nothing.
void GpioCommunity::Write(uint32_t offset, uint32_t value, const char* access) {
  const size_t slot = Slot(offset);
  const GpioRegisterPlacement& reg = slots_[slot];
  const uint32_t old = Read(offset);
  const uint32_t changed = old ^ value;
  uint32_t writable = 0xFFFFFFFF;
  uint32_t readOnly = 0;

  // Reported even when the value equals the current one, unlike the refusals below.
  if (IsLock(reg.kind)) {
    Refuse(access, value, reg, 0xFFFFFFFF, "lock registers change only by GPIO lock message 0x13");
    return;
  }
  if (reg.kind == GpioRegisterKind::PadOwnership) {
    readOnly = 0xFFFFFFFF;
  } else if (reg.kind == GpioRegisterKind::HostOwnership || IsEnable(reg.kind)) {
    // For a 24-pad group's register 0 this is 0xFF000000.
    readOnly = ~GpioExistingPadMask(Row(reg.group).padCount, reg.index);
  } else if (reg.kind == GpioRegisterKind::PadDw0) {
    readOnly = Dw0ReadOnly;
  } else if (reg.kind == GpioRegisterKind::PadDw1) {
    readOnly = ~Dw1Writable;
  }
  if ((changed & readOnly) != 0) Refuse(access, value, reg, changed & readOnly, "read-only bits");
  writable &= ~readOnly;

  // The locks guard what the pad library must unlock first.
  if (IsEnable(reg.kind)) {
    // Masking with writable keeps a bit already reported as read-only from being reported again.
    const uint32_t locked = LockedPads(reg.group, reg.index) & changed & writable;
    if (locked != 0) Refuse(access, value, reg, locked, "pads configuration-locked");
    writable &= ~LockedPads(reg.group, reg.index);
  } else if (reg.kind == GpioRegisterKind::PadDw0 || reg.kind == GpioRegisterKind::PadDw1) {
    uint32_t guarded = 0;
    // For pad registers the placement's index is the pad number, not a register index as for the
    // enables above.
    if (LockBit(GpioRegisterKind::ConfigLock, reg.group, reg.index))
      guarded |= reg.kind == GpioRegisterKind::PadDw0 ? ~PadDw0TxState : 0xFFFFFFFF;
    if (reg.kind == GpioRegisterKind::PadDw0 && LockBit(GpioRegisterKind::OutputLock, reg.group, reg.index))
      guarded |= PadDw0TxState;
    const uint32_t refused = guarded & changed & writable;
    if (refused != 0)
      Refuse(access, value, reg, refused,
             (refused & ~PadDw0TxState) != 0 || reg.kind == GpioRegisterKind::PadDw1 ? "pad configuration-locked"
                                                                                      : "pad output-locked");
    writable &= ~guarded;
  }
  uint32_t& stored = now_.values[slot];
  // Example: DW0 holds 0x100 on a configuration-locked pad with a low input, and 0x401 is written.
  // Bits 0x500 are refused, bit 0 is taken, and 0x101 is stored.
  stored = (stored & ~writable) | (value & writable);
  if (reg.kind == GpioRegisterKind::PadDw0) stored &= ~PadDw0RxState;
}

uint32_t GpioCommunity::WindowRead(uint16_t offset, AccessWidth width) {
  return Decodes(offset, width, "window read") ? Read(offset) : 0;
}

void GpioCommunity::WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) {
  if (Decodes(offset, width, "window write")) Write(offset, value, "window write");
}

SidebandResponse GpioCommunity::PrivateControlRead(uint64_t offset, uint32_t& data) {
  // On failure the caller's data is left untouched.
  if (!Decodes(offset, AccessWidth::Dword, "private-control read")) return SidebandResponse::Unsuccessful;
  data = Read(static_cast<uint32_t>(offset));
  return SidebandResponse::Successful;
}

SidebandResponse GpioCommunity::PrivateControlWrite(uint64_t offset, uint32_t data) {
  if (!Decodes(offset, AccessWidth::Dword, "private-control write")) return SidebandResponse::Unsuccessful;
  Write(static_cast<uint32_t>(offset), data, "private-control write");
  // Success means that the offset decoded; Write may still have refused some or all of the bits.
  return SidebandResponse::Successful;
}

SidebandResponse GpioCommunity::GpioLockUnlock(uint64_t offset, uint32_t data) {
  if (!Decodes(offset, AccessWidth::Dword, "GPIO lock message")) return SidebandResponse::Unsuccessful;
  const GpioRegisterPlacement& reg = slots_[Slot(static_cast<uint32_t>(offset))];
  if (!IsLock(reg.kind)) {
    machine_.GuestErrors().Report(fmt::format("{}: GPIO lock message of 0x{:08X} to {}, which is not a lock register",
                                              name_, data, GpioRegisterText(reg)));
    return SidebandResponse::Unsuccessful;
  }
  // Stored without masks, so one message both sets and clears locks for all pads of the register.
  now_.values[Slot(static_cast<uint32_t>(offset))] = data;
  return SidebandResponse::Successful;
}

namespace {
// Shared refusal for the message types below; the reads among them do not set their data argument.
SidebandResponse Unsupported(Machine& machine, std::string_view name, std::string_view what, uint64_t offset) {
  machine.GuestErrors().Report(
      fmt::format("{}: {} message at 0x{:X}: a GPIO community takes private-control and GPIO lock messages only", name,
                  what, offset));
  return SidebandResponse::Unsuccessful;
}
}  // namespace

SidebandResponse GpioCommunity::MemoryRead(uint64_t offset, uint32_t&) {
  return Unsupported(machine_, name_, "memory read", offset);
}
SidebandResponse GpioCommunity::MemoryWrite(uint64_t offset, uint32_t) {
  return Unsupported(machine_, name_, "memory write", offset);
}
SidebandResponse GpioCommunity::PciConfigRead(uint64_t offset, uint32_t&) {
  return Unsupported(machine_, name_, "PCI configuration read", offset);
}
SidebandResponse GpioCommunity::PciConfigWrite(uint64_t offset, uint32_t) {
  return Unsupported(machine_, name_, "PCI configuration write", offset);
}

}  // namespace platform
