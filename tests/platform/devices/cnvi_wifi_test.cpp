// The CNVi wireless function at 0:20:3: present with its IDs, or absent.
#include <gtest/gtest.h>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Register offset within the function's own slice of the ECAM window, which the location 0:20:3
// selects.
constexpr uint32_t CnviConfig(uint16_t reg) { return PciEcamWindow::Base + CnviWifi::Location.WindowOffset() + reg; }

TEST(CnviWifiTest, PresentAnswersWithItsIdsAbsentReadsAllOnes) {
  {
    Machine machine;
    ChipsetSettings settings;
    settings.cnvi.present = true;
    const Chipset chipset = InstallChipset(machine, settings);
    ASSERT_NE(chipset.cnvi, nullptr);
    // Read as one dword, the device ID 0x4DF0 is the upper half and the vendor ID 0x8086 the
    // lower.
    EXPECT_EQ(machine.MemRead(CnviConfig(0), AccessWidth::Dword), 0x4DF08086u);
    // The shift drops the revision byte, leaving the three class code bytes.
    EXPECT_EQ(machine.MemRead(CnviConfig(0x08), AccessWidth::Dword) >> 8, 0x028000u);
    // Device 20 << 15 is 0xA0000 and function 3 << 12 is 0x3000, added to a base of 0xC0000000.
    EXPECT_EQ(CnviConfig(0), 0xC00A3000u);
  }
  {
    Machine machine;
    const Chipset chipset = InstallChipset(machine);
    EXPECT_EQ(chipset.cnvi, nullptr);
    EXPECT_EQ(machine.MemRead(CnviConfig(0), AccessWidth::Word), 0xFFFFu);
    EXPECT_TRUE(machine.GuestErrors().Empty());
  }
}

}  // namespace
}  // namespace platform
