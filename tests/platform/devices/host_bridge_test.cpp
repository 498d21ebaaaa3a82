// The host bridge's TOLUD through both configuration paths, its lock, and absence.
#include <gtest/gtest.h>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

constexpr uint32_t ToludAddress = PciEcamWindow::Base + 0xBC;

TEST(HostBridgeTest, ReportsTheTopOfLowMemoryLockedAndKeepsIt) {
  Machine machine;
  (void)InstallChipset(machine, {});
  EXPECT_EQ(machine.MemRead(PciEcamWindow::Base, AccessWidth::Dword), 0x31F08086u);
  EXPECT_EQ(machine.MemRead(ToludAddress, AccessWidth::Dword), 0x80000001u);
  // The same register through 0xCF8/0xCFC.
  machine.IoWrite(0xCF8, AccessWidth::Dword, 0x800000BC);
  EXPECT_EQ(machine.IoRead(0xCFC, AccessWidth::Dword), 0x80000001u);
  EXPECT_TRUE(machine.GuestErrors().Empty());

  // Locked by memory initialisation: a write changes nothing and is reported.
  machine.MemWrite(ToludAddress, AccessWidth::Dword, 0x40000000);
  EXPECT_EQ(machine.MemRead(ToludAddress, AccessWidth::Dword), 0x80000001u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("TOLUD"), 1u);
}

TEST(HostBridgeTest, TheBoardSetsTheAddressAtMegabyteGranularity) {
  Machine machine;
  ChipsetSettings settings;
  settings.hostBridge.topOfLowUsableMemory = 0x7B8FFFFF;
  (void)InstallChipset(machine, settings);
  EXPECT_EQ(machine.MemRead(ToludAddress, AccessWidth::Dword), 0x7B800001u);
}

TEST(HostBridgeTest, AnAbsentHostBridgeReadsAllOnes) {
  Machine machine;
  ChipsetSettings settings;
  settings.hostBridge.present = false;
  const Chipset chipset = InstallChipset(machine, settings);
  EXPECT_EQ(chipset.hostBridge, nullptr);
  EXPECT_EQ(machine.MemRead(ToludAddress, AccessWidth::Dword), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace platform
