// One GPIO community of the PCH: the groups of the selected group table that share a sideband
// port, reached through the private-register window (0xFD000000 | port << 16 | offset) and by
// sideband message through the P2SB.
//
// Covers: per group, PAD_OWN, HOSTSW_OWN, GPI_GPE_EN, GPI_SMI_EN, GPI_NMI_EN (where the group has
// them), PADCFGLOCK and PADCFGLOCKTX, and PAD_CFG_DW0 to DW2 of every pad, at the offsets of the
// group's row (gpio_register_map), with the board's power-on values. The community decodes from
// its lowest group register to the end of its last pad's configuration (DW3 included); offsets in
// that span that are none of these registers (the status and enable registers the pad library
// never touches, DW3) are plain storage, which board presets (mmio32:) fill.
// Rules, as the hardware keeps them:
// - the lock registers read through the window, but change only by the GPIO lock/unlock message
//   (opcode 0x13), which stores all 32 bits (locking a whole register sets the bits above a
//   group's last pad as well); a window or private-control write to them changes nothing;
// - a configuration-locked pad keeps DW0, DW1 and its GPE, SMI and NMI enable bits; only its output
//   state (DW0 bit 0) still changes, and only while its output lock is clear, which guards that bit
//   alone. The rest of such a write takes effect;
// - DW0 bit 1 reads the pad's input level (a board setting) inverted when DW0 bit 23 is set;
// - read-only: DW0 bit 1 and the reserved bits 2-7 and 13-16; DW1 everything but the termination
//   (bits 10-13): the interrupt select in bits 0-7 is assigned by the hardware; PAD_OWN entirely
//   (pad ownership is a strap of the board); in HOSTSW_OWN and the enables, the bits of pads the
//   group does not have (they read 0).
// Every refused or partly refused write, an offset outside the span, an access that is not an
// aligned dword, and a memory or PCI-configuration message is logged as a guest error; such reads
// return 0, and such messages complete as unsuccessful.
// Leaves out: interrupt, wake and event status, the community's header below its first group
// register (revision, PADBAR, MISCCFG), and pad electrics: the input level does not follow the
// level the pad drives.
// Chosen: where two rows lay out the same offset (table C, port 0x69: group 18 pad 9 and group 19
// pad 0 at 0x8B0-0x8BF), it is one register, decoded as the lower group's, whose locks guard it;
// both pads read it. Private-control messages (opcodes 6 and 7) reach the registers exactly as
// the window does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/gpio_group_table.h"
#include "platform/devices/gpio_pad_settings.h"
#include "platform/devices/gpio_register_map.h"
#include "platform/devices/sideband_target.h"
#include "platform/machine/device.h"

namespace platform {

class Machine;

// One pad's registers as software reads them.
struct GpioPadRegisters {
  uint32_t dw0 = 0;
  uint32_t dw1 = 0;
  uint32_t dw2 = 0;
  uint8_t owner = 0;  // PAD_OWN field
  bool hostOwn = false;
  bool gpeEn = false;
  bool smiEn = false;
  bool nmiEn = false;
  bool cfgLock = false;
  bool txLock = false;
  bool operator==(const GpioPadRegisters&) const = default;
};

class GpioCommunity final : public Device, public SidebandTarget {
 public:
  GpioCommunity(Machine& machine, GpioTableId table, uint8_t port, const GpioSettings& settings = {});

  std::string_view Name() const override { return name_; }

  uint32_t WindowRead(uint16_t offset, AccessWidth width) override;
  void WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) override;
  SidebandResponse MemoryRead(uint64_t offset, uint32_t& data) override;
  SidebandResponse MemoryWrite(uint64_t offset, uint32_t data) override;
  SidebandResponse PciConfigRead(uint64_t offset, uint32_t& data) override;
  SidebandResponse PciConfigWrite(uint64_t offset, uint32_t data) override;
  SidebandResponse PrivateControlRead(uint64_t offset, uint32_t& data) override;
  SidebandResponse PrivateControlWrite(uint64_t offset, uint32_t data) override;
  SidebandResponse GpioLockUnlock(uint64_t offset, uint32_t data) override;

  // ---- Host side: no rules, no guest errors ----
  uint8_t Port() const { return port_; }
  GpioTableId Table() const { return table_; }
  // Indices of the table's groups on this port, ascending.
  const std::vector<uint8_t>& Groups() const { return groups_; }
  // The decoded span [first, end).
  uint16_t FirstOffset() const { return first_; }
  uint32_t EndOffset() const { return first_ + 4u * static_cast<uint32_t>(slots_.size()); }
  // A register as software reads it; 0 outside the span.
  uint32_t Peek(uint16_t offset) const;
  GpioPadRegisters Pad(uint8_t group, uint16_t pad) const;
  GpioPadRegisters PowerOnPad(uint8_t group, uint16_t pad) const;
  void SetInputLevel(uint8_t group, uint16_t pad, bool high);
  // The registers as they are now become the power-on state: called once the board's presets are in.
  void MarkPowerOn();

 private:
  struct State {
    std::vector<uint32_t> values;   // one per dword of the span
    std::vector<uint8_t> inputs;    // the input level, at PAD_CFG_DW0 slots
  };

  bool InSpan(uint64_t offset) const { return offset >= first_ && offset < EndOffset(); }
  size_t Slot(uint32_t offset) const { return (offset - first_) / 4; }
  const GpioGroupRow& Row(uint8_t group) const { return GpioGroups(table_)[group]; }
  static uint32_t Read(const State& state, const std::vector<GpioRegisterPlacement>& slots, size_t slot);
  uint32_t ReadAt(const State& state, uint32_t offset) const;
  GpioPadRegisters PadIn(const State& state, uint8_t group, uint16_t pad) const;
  bool LockBit(GpioRegisterKind lock, uint8_t group, uint16_t pad) const;
  uint32_t LockedPads(uint8_t group, uint16_t index) const;
  // Whether an access reaches a register; logs the guest error when it does not.
  bool Decodes(uint64_t offset, AccessWidth width, const char* access);
  uint32_t Read(uint32_t offset);
  void Write(uint32_t offset, uint32_t value, const char* access);
  void Refuse(std::string_view access, uint32_t value, const GpioRegisterPlacement& reg, uint32_t bits,
              std::string_view why);

  Machine& machine_;
  GpioTableId table_;
  uint8_t port_;
  std::string name_;
  std::vector<uint8_t> groups_;
  uint16_t first_ = 0;
  std::vector<GpioRegisterPlacement> slots_;  // one per dword of the span
  State now_;
  State powerOn_;
};

}  // namespace platform
