// A small simulated platform for the GPIO pad library and the board set-up: machine and chipset
// with the LPC bridge of a chosen PCH, a plain register file behind each GPIO community's port
// (window and lock messages share its registers, unwritten registers read 0, so every pad starts
// host-owned, unlocked and with all-zero configuration), the PEI core for the unlock HOB, and the
// variable and PCD PPIs for the early set-up. Tests preset registers, run one operation and
// assert on the registers, the window writes and the lock messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "module/pi/gpio_unlock_hob.h"
#include "module/pi/guids.h"
#include "platform/devices/chipset.h"
#include "platform/devices/sideband_register_file.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace gpio_test {

inline constexpr uint16_t DeviceIdFamily4D80 = 0x4D87;  // table A, chipset code 7
inline constexpr uint16_t DeviceIdFamily3880 = 0x3887;  // table B, chipset code 7
inline constexpr uint16_t DeviceIdOther = 0x31E8;       // table C, chipset code 5

// The community ports the group tables name.
inline constexpr uint8_t CommunityPorts[] = {0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E};

// One pad with its registers' places, written out from the group tables by hand.
struct TestPad {
  uint32_t ref;
  uint8_t port;
  uint16_t own;       // ownership register of the pad
  uint8_t ownShift;   // first bit of its field there
  uint16_t hostOwn;
  uint16_t gpe, smi, nmi;  // 0xFFFF: the group has none
  uint16_t cfgLock, txLock;
  uint16_t dw0;
  uint32_t bit;  // the pad's bit in the per-group registers
  uint16_t dw1() const { return static_cast<uint16_t>(dw0 + 4); }
};

// Table A, group 4 (port 0x6A), pad 5: a group with every register.
inline constexpr TestPad PadA4_5{0x07040005, 0x6A, 0x024, 20, 0x0C4, 0x164, 0x1A4, 0x1E4, 0x088, 0x08C, 0x6B0, 1u << 5};
// Table A, group 0 (port 0x6E), pad 18: GPE enable but no SMI or NMI enable.
inline constexpr TestPad PadA0_18{0x07000012, 0x6E, 0x04C, 8, 0x0CC, 0x16C, 0xFFFF, 0xFFFF, 0x098, 0x09C, 0x970 + 18 * 16, 1u << 18};
// Table A, group 9 (port 0x6C, group value 0x0709), pad 3.
inline constexpr TestPad PadA9_3{0x07090003, 0x6C, 0x020, 12, 0x0C0, 0x160, 0xFFFF, 0xFFFF, 0x080, 0x084, 0x630, 1u << 3};
// Table A, group 11 (port 0x6B, 92 pads), pad 70: register index 2, no event registers.
inline constexpr TestPad PadA11_70{0x070B0046, 0x6B, 0x028 + 4 * 8, 24, 0x0C4 + 8, 0xFFFF, 0xFFFF, 0xFFFF, 0x088 + 16, 0x08C + 16, 0x6F0 + 70 * 16, 1u << 6};

struct LockMessage {
  uint8_t port;
  uint64_t offset;
  uint32_t data;
  bool operator==(const LockMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const LockMessage& m) {
  return out << "{port 0x" << std::hex << int{m.port} << " offset 0x" << m.offset << " data 0x" << m.data << std::dec << "}";
}

struct WindowWrite {
  uint32_t address;
  uint32_t value;
  bool operator==(const WindowWrite&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const WindowWrite& w) {
  return out << "{0x" << std::hex << w.address << " = 0x" << w.value << std::dec << "}";
}

constexpr uint32_t Window(uint8_t port, uint16_t offset) { return 0xFD000000u | uint32_t{port} << 16 | offset; }

class GpioPlatform {
 public:
  explicit GpioPlatform(uint16_t lpcDeviceId = DeviceIdFamily4D80) : pcdPpi_(pcds_), variablePpi_(store_) {
    platform::ChipsetSettings settings;
    settings.lpc.deviceId = lpcDeviceId;
    chipset_ = platform::InstallChipset(machine_, settings);
    core_ = std::make_unique<platform::PeiCore>(machine_);
    for (uint8_t port : CommunityPorts) {
      communities_[port] = &machine_.Emplace<platform::SidebandRegisterFile>("community");
      chipset_.p2sb->AttachTarget(port, *communities_[port]);
    }
    EXPECT_EQ(pcdPpi_.InstallPcdPpi(*core_), EFI_SUCCESS);
    EXPECT_EQ(variablePpi_.Install(*core_), EFI_SUCCESS);
  }

  platform::SidebandRegisterFile& Community(uint8_t port) { return *communities_.at(port); }
  uint32_t Reg(uint8_t port, uint16_t offset) const { return communities_.at(port)->Register(offset); }
  void SetReg(uint8_t port, uint16_t offset, uint32_t value) { communities_.at(port)->SetRegister(offset, value); }

  // The pad's registers.
  uint32_t Dw0(const TestPad& pad) const { return Reg(pad.port, pad.dw0); }
  uint32_t Dw1(const TestPad& pad) const { return Reg(pad.port, pad.dw1()); }
  void SetDw0(const TestPad& pad, uint32_t value) { SetReg(pad.port, pad.dw0, value); }
  void SetDw1(const TestPad& pad, uint32_t value) { SetReg(pad.port, pad.dw1(), value); }
  void SetOwner(const TestPad& pad, uint32_t field) { SetReg(pad.port, pad.own, field << pad.ownShift); }
  void LockConfig(const TestPad& pad) { SetReg(pad.port, pad.cfgLock, Reg(pad.port, pad.cfgLock) | pad.bit); }
  void LockOutput(const TestPad& pad) { SetReg(pad.port, pad.txLock, Reg(pad.port, pad.txLock) | pad.bit); }
  bool HostOwnBit(const TestPad& pad) const { return (Reg(pad.port, pad.hostOwn) & pad.bit) != 0; }

  // Forget what set-up did, so a test sees only the operation it runs.
  void StartRecording() {
    machine_.Log().Clear();
    messagesBefore_ = chipset_.p2sb->Messages().size();
  }

  std::vector<LockMessage> LockMessages() const {
    std::vector<LockMessage> messages;
    const auto& all = chipset_.p2sb->Messages();
    for (size_t i = messagesBefore_; i < all.size(); ++i)
      if (all[i].opcode == 0x13) messages.push_back({all[i].portId, all[i].offset, all[i].data});
    return messages;
  }
  size_t AllMessages() const { return chipset_.p2sb->Messages().size() - messagesBefore_; }

  std::vector<WindowWrite> WindowWrites() const {
    std::vector<WindowWrite> writes;
    for (const auto& record : machine_.Log().Entries())
      if (record.kind == platform::AccessKind::Memory && record.direction == platform::AccessDirection::Write &&
          (record.address & 0xFF000000u) == 0xFD000000u)
        writes.push_back({static_cast<uint32_t>(record.address), static_cast<uint32_t>(record.value)});
    return writes;
  }
  // Every access of the window, reads too, in order: 'r' or 'w' and the address.
  std::vector<std::pair<char, uint32_t>> WindowAccesses() const {
    std::vector<std::pair<char, uint32_t>> accesses;
    for (const auto& record : machine_.Log().Entries())
      if (record.kind == platform::AccessKind::Memory && (record.address & 0xFF000000u) == 0xFD000000u)
        accesses.push_back({record.direction == platform::AccessDirection::Write ? 'w' : 'r',
                            static_cast<uint32_t>(record.address)});
    return accesses;
  }

  // Window writes and sideband messages in the order they happened, from the access log:
  // "write FD6A06B0=00000400" and "msg 13 6A:0088=FFFFFFDF" (opcode, port, offset, data).
  std::vector<std::string> Sequence() const {
    constexpr uint32_t Sbi = 0xC00F9000;  // 0:31:1 in the ECAM window
    std::vector<std::string> events;
    uint32_t address = 0, data = 0;
    char line[64];
    for (const auto& record : machine_.Log().Entries()) {
      if (record.kind != platform::AccessKind::Memory || record.direction != platform::AccessDirection::Write) continue;
      const auto value = static_cast<uint32_t>(record.value);
      if ((record.address & 0xFF000000u) == 0xFD000000u) {
        std::snprintf(line, sizeof line, "write %08X=%08X", static_cast<uint32_t>(record.address), value);
        events.push_back(line);
      } else if (record.address == Sbi + 0xD0) {
        address = value;
      } else if (record.address == Sbi + 0xD4) {
        data = value;
      } else if (record.address == Sbi + 0xD8 && (value & 1) != 0) {
        std::snprintf(line, sizeof line, "msg %02X %02X:%04X=%08X", (value >> 8) & 0xFF, address >> 24,
                      address & 0xFFFF, data);
        events.push_back(line);
      }
    }
    return events;
  }

  // The unlock HOB's entries, or none when there is no HOB.
  std::optional<std::vector<PadUnlockEntry>> UnlockEntries() const {
    for (const EFI_HOB_GENERIC_HEADER* hob : core_->Hobs()) {
      if (hob->HobType != EFI_HOB_TYPE_GUID_EXTENSION) continue;
      const auto* guidHob = reinterpret_cast<const EFI_HOB_GUID_TYPE*>(hob);
      if (std::memcmp(&guidHob->Name, &GpioUnlockHobGuid, sizeof(EFI_GUID)) != 0) continue;
      const auto* first = reinterpret_cast<const PadUnlockEntry*>(reinterpret_cast<const uint8_t*>(hob) + 24);
      return std::vector<PadUnlockEntry>(first, first + (hob->HobLength - 24) / 8);
    }
    return std::nullopt;
  }
  size_t UnlockHobCount() const {
    size_t count = 0;
    for (const EFI_HOB_GENERIC_HEADER* hob : core_->Hobs())
      if (hob->HobType == EFI_HOB_TYPE_GUID_EXTENSION &&
          std::memcmp(&reinterpret_cast<const EFI_HOB_GUID_TYPE*>(hob)->Name, &GpioUnlockHobGuid, sizeof(EFI_GUID)) == 0)
        ++count;
    return count;
  }

  // Runs a module operation on the module stack, refilled with its pattern first, so that a value
  // left unset shows the pattern and not a lucky zero.
  template <typename F>
  auto Run(F&& operation) {
    core_->RefillStack();
    return core_->CallOnModuleStack(std::forward<F>(operation));
  }

  platform::Machine& Machine() { return machine_; }
  platform::Chipset& Chipset() { return chipset_; }
  platform::PeiCore& Core() { return *core_; }
  platform::PcdDatabase& Pcds() { return pcds_; }
  platform::VariableStore& Variables() { return store_; }

 private:
  platform::Machine machine_;
  platform::ActiveMachineScope scope_{machine_};
  platform::Chipset chipset_;
  std::unique_ptr<platform::PeiCore> core_;
  std::map<uint8_t, platform::SidebandRegisterFile*> communities_;
  platform::PcdDatabase pcds_;
  platform::PcdPpi pcdPpi_;
  platform::VariableStore store_;
  platform::VariablePpi variablePpi_;
  size_t messagesBefore_ = 0;
};

}  // namespace gpio_test
