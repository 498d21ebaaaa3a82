// The LPC decode registers of the bridge at 0:31:0 and their copies behind port 0x88: writable
// bits, both configuration paths, the private window and messages, the board's reset values, and
// that the two copies are separate registers.
#include <gtest/gtest.h>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Checks six decode registers that exist twice: in the bridge's configuration space and as a copy
// in the private window at 0xFD000000. Config and Window turn a register offset into the address
// of one or the other, and DecodeRegisters pairs the offsets for the test that walks through all
// six. The tests write through one path and read through another, so they show both that a value
// arrives and that the other copy keeps its own. Each test builds its own Machine, so no register
// value or guest error carries over.
constexpr uint32_t Config(uint16_t reg) { return PciEcamWindow::Base + LpcBridge::Location.WindowOffset() + reg; }
// The port ID goes into bits 16 to 23 and the register offset into the low 16 bits, so offset
// 0x2770 behind port 0x88 is at 0xFD882770.
constexpr uint32_t Window(uint16_t offset) { return 0xFD000000u | (uint32_t{LpcMirror::PortId} << 16) | offset; }

struct RegisterCase {
  const char* name;
  uint16_t pci;
  uint16_t mirror;
  AccessWidth width;
  // Mask of the bits that keep what is written; the others must read 0.
  uint32_t writable;
};

// Both offsets are listed because neither follows from the other: the two 16-bit registers are
// adjacent in the bridge (0x80, 0x82) but four bytes apart in the copy (0x2770, 0x2774).
constexpr RegisterCase DecodeRegisters[] = {
    {"I/O decode ranges", 0x80, 0x2770, AccessWidth::Word, 0x1377},
    {"decode enables", 0x82, 0x2774, AccessWidth::Word, 0x3F0F},
    {"generic range 1", 0x84, 0x2730, AccessWidth::Dword, 0x00FCFFFD},
    {"generic range 2", 0x88, 0x2734, AccessWidth::Dword, 0x00FCFFFD},
    {"generic range 3", 0x8C, 0x2738, AccessWidth::Dword, 0x00FCFFFD},
    {"generic range 4", 0x90, 0x273C, AccessWidth::Dword, 0x00FCFFFD},
};

TEST(LpcDecodeRegisters, KeepTheirWritableBitsInTheBridgeAndInTheCopy) {
  for (const RegisterCase& reg : DecodeRegisters) {
    SCOPED_TRACE(reg.name);
    // A new machine for each row, so the message count further down covers only this row's writes.
    Machine machine;
    (void)InstallChipset(machine);
    const uint32_t ones = static_cast<uint32_t>(AllOnes(reg.width));
    EXPECT_EQ(machine.MemRead(Config(reg.pci), reg.width), 0u);
    EXPECT_EQ(machine.MemRead(Window(reg.mirror), reg.width), 0u);

    // Writing exactly the mask touches no reserved bit, so the error list must still be empty
    // after both copies have been written.
    machine.MemWrite(Config(reg.pci), reg.width, reg.writable);
    EXPECT_EQ(machine.MemRead(Config(reg.pci), reg.width), reg.writable);
    // The copy is a register of its own: the bridge write did not reach it.
    EXPECT_EQ(machine.MemRead(Window(reg.mirror), reg.width), 0u);
    machine.MemWrite(Window(reg.mirror), reg.width, reg.writable);
    EXPECT_EQ(machine.MemRead(Window(reg.mirror), reg.width), reg.writable);
    EXPECT_TRUE(machine.GuestErrors().Empty());

    // Reserved bits stay 0, and trying to set them is reported, in both.
    machine.MemWrite(Config(reg.pci), reg.width, ones);
    machine.MemWrite(Window(reg.mirror), reg.width, ones);
    EXPECT_EQ(machine.MemRead(Config(reg.pci), reg.width), reg.writable);
    EXPECT_EQ(machine.MemRead(Window(reg.mirror), reg.width), reg.writable);
    // One message for each of the two all-ones writes, however many reserved bits a write touches.
    EXPECT_EQ(machine.GuestErrors().Messages().size(), 2u);

    // Clearing the copy leaves the bridge alone.
    machine.MemWrite(Window(reg.mirror), reg.width, 0);
    EXPECT_EQ(machine.MemRead(Config(reg.pci), reg.width), reg.writable);
  }
}

TEST(LpcDecodeRegisters, TheLegacyPortsReachTheSameBridgeRegisters) {
  Machine machine;
  const Chipset chipset = InstallChipset(machine);
  // 0x8000F880 is the enable bit, bus 0, device 31 function 0 (0xF8) and register 0x80.
  machine.IoWrite(0xCF8, AccessWidth::Dword, 0x8000F880);
  // 0xCFE is two bytes into the data port, so this word lands in register 0x82 and the next one,
  // at 0xCFC, in 0x80. Read as one dword they give 0x00030070.
  machine.IoWrite(0xCFE, AccessWidth::Word, 0x0003);
  machine.IoWrite(0xCFC, AccessWidth::Word, 0x0070);
  machine.IoWrite(0xCF8, AccessWidth::Dword, 0x8000F884);
  machine.IoWrite(0xCFC, AccessWidth::Dword, 0x00FC0201);
  EXPECT_EQ(machine.MemRead(Config(0x80), AccessWidth::Dword), 0x00030070u);
  EXPECT_EQ(machine.MemRead(Config(0x84), AccessWidth::Dword), 0x00FC0201u);
  EXPECT_EQ(chipset.lpc->Decodes(), (LpcDecodeValues{0x0070, 0x0003, {0x00FC0201, 0, 0, 0}}));
  // The legacy ports reach the bridge alone; the copy still holds its reset values.
  EXPECT_EQ(chipset.lpcMirror->Decodes(), LpcDecodeValues{});
}

TEST(LpcDecodeRegisters, TheBoardSetsWhatEarlierFirmwareLeftInBoth) {
  Machine machine;
  ChipsetSettings settings;
  // Only generic ranges 2 and 4 are set, so a mix-up in the order of the four would show in the
  // reads of 0x88 and 0x273C below.
  settings.lpc.decodes = {0x0010, 0x3C02, {0, 0x000C0A01, 0, 0x00040681}};
  const Chipset chipset = InstallChipset(machine, settings);
  EXPECT_EQ(chipset.lpc->Decodes(), settings.lpc.decodes);
  EXPECT_EQ(chipset.lpcMirror->Decodes(), settings.lpc.decodes);
  EXPECT_EQ(machine.MemRead(Config(0x88), AccessWidth::Dword), 0x000C0A01u);
  EXPECT_EQ(machine.MemRead(Window(0x273C), AccessWidth::Dword), 0x00040681u);
  EXPECT_EQ(machine.MemRead(Window(0x2774), AccessWidth::Word), 0x3C02u);
}

TEST(LpcDecodeMirror, TakesEachRegistersOwnWidthOnly) {
  Machine machine;
  (void)InstallChipset(machine);
  machine.MemWrite(Window(0x2770), AccessWidth::Dword, 0x00030070);  // not one 32-bit register
  machine.MemWrite(Window(0x2730), AccessWidth::Word, 0x0201);
  EXPECT_EQ(machine.MemRead(Window(0x2770), AccessWidth::Word), 0u);
  EXPECT_EQ(machine.MemRead(Window(0x2730), AccessWidth::Dword), 0u);
  EXPECT_EQ(machine.MemRead(Window(0x2740), AccessWidth::Dword), 0u);  // not modelled
  // The two writes of the wrong width and the read of 0x2740 make the three messages; the two
  // reads of the right width add none.
  EXPECT_EQ(machine.GuestErrors().CountContaining("LPC decode mirror"), 3u);
}

TEST(LpcDecodeMirror, PrivateControlMessagesReachTheSameRegisters) {
  Machine machine;
  const Chipset chipset = InstallChipset(machine);
  LpcMirror& mirror = *chipset.lpcMirror;
  // A message with reserved bits set still succeeds, and the register keeps only the writable
  // ones: 0xFFFFFFFF becomes 0x00FCFFFD.
  EXPECT_EQ(mirror.PrivateControlWrite(0x2734, 0xFFFFFFFF), SidebandResponse::Successful);
  // The register is 16 bits wide, so the upper half, 0xABCD, is dropped.
  EXPECT_EQ(mirror.PrivateControlWrite(0x2770, 0xABCD0070), SidebandResponse::Successful);
  EXPECT_EQ(machine.MemRead(Window(0x2734), AccessWidth::Dword), 0x00FCFFFDu);
  EXPECT_EQ(machine.MemRead(Window(0x2770), AccessWidth::Word), 0x0070u);
  // Starts as all ones so that the result 0x0070 proves the read fills all 32 bits.
  uint32_t data = 0xFFFFFFFF;
  EXPECT_EQ(mirror.PrivateControlRead(0x2770, data), SidebandResponse::Successful);
  EXPECT_EQ(data, 0x0070u);
  // Offsets where no register starts, and other kinds of message, are not supported.
  EXPECT_EQ(mirror.PrivateControlRead(0x2772, data), SidebandResponse::Unsuccessful);
  EXPECT_EQ(mirror.MemoryWrite(0x2730, 1), SidebandResponse::Unsuccessful);
  EXPECT_EQ(mirror.PciConfigRead(0, data), SidebandResponse::Unsuccessful);
  EXPECT_EQ(mirror.GpioLockUnlock(0x2730, 1), SidebandResponse::Unsuccessful);
  // The refused memory write and lock message both named this valid register, and neither changed
  // it.
  EXPECT_EQ(machine.MemRead(Window(0x2730), AccessWidth::Dword), 0u);
}

TEST(LpcDecodeMirror, GoesWithTheP2sbBridge) {
  {
    Machine machine;
    ChipsetSettings settings;
    settings.p2sb.presence = DevicePresence::Hidden;
    const Chipset chipset = InstallChipset(machine, settings);
    // A hidden P2SB bridge still has its window, so the copy must exist and take writes.
    ASSERT_NE(chipset.lpcMirror, nullptr);
    machine.MemWrite(Window(0x2774), AccessWidth::Word, 0x0004);
    EXPECT_EQ(chipset.lpcMirror->Decodes().decodeEnables, 0x0004);
  }
  {
    Machine machine;
    ChipsetSettings settings;
    settings.p2sb.presence = DevicePresence::Absent;
    const Chipset chipset = InstallChipset(machine, settings);
    EXPECT_EQ(chipset.lpcMirror, nullptr);
    // With the P2SB bridge absent nothing decodes the window, which gives all ones and not a
    // register's 0.
    EXPECT_EQ(machine.MemRead(Window(0x2774), AccessWidth::Word), 0xFFFFu);
  }
  {
    // Without the bridge its configuration space reads all ones; the copies stay.
    Machine machine;
    ChipsetSettings settings;
    settings.lpc.present = false;
    const Chipset chipset = InstallChipset(machine, settings);
    EXPECT_EQ(machine.MemRead(Config(0x80), AccessWidth::Word), 0xFFFFu);
    ASSERT_NE(chipset.lpcMirror, nullptr);
  }
}

}  // namespace
}  // namespace platform
