// The SPI controller's flash status word at 0xFE010004: the board's strap value, read-only.
#include <gtest/gtest.h>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

TEST(SpiFlashControllerTest, TheStatusWordHoldsTheBoardValueAndIsReadOnly) {
  for (const uint16_t status : {uint16_t{0x6000}, uint16_t{0x4000}, uint16_t{0xE000}, uint16_t{0x0000}}) {
    SCOPED_TRACE(status);
    Machine machine;
    ChipsetSettings settings;
    settings.spi.status = status;
    (void)InstallChipset(machine, settings);
    EXPECT_EQ(machine.MemRead(0xFE010004, AccessWidth::Word), status);
    EXPECT_TRUE(machine.GuestErrors().Empty());
    machine.MemWrite(0xFE010004, AccessWidth::Word, static_cast<uint16_t>(~status));
    EXPECT_EQ(machine.MemRead(0xFE010004, AccessWidth::Word), status);
    EXPECT_EQ(machine.GuestErrors().CountContaining("HSFSTS"), 1u);
  }
}

TEST(SpiFlashControllerTest, DefaultsToAValidDescriptorWithoutOverride) {
  Machine machine;
  (void)InstallChipset(machine);
  EXPECT_EQ(machine.MemRead(0xFE010004, AccessWidth::Word) & 0x2000u, 0x2000u);
  // The rest of the window is the controller's, but not modelled.
  EXPECT_EQ(machine.MemRead(0xFE010000, AccessWidth::Dword), 0u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("SPI flash controller"), 1u);
}

}  // namespace
}  // namespace platform
