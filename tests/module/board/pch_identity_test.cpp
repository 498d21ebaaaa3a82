// PCH identification from the LPC bridge's device ID and the host bridge's byte at 0xFC, read
// through configuration space on every call.
#include <gtest/gtest.h>

#include <optional>

#include "module/board/pch_identity.h"
#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace {

// One device ID and the answers expected for it. Unrecognised IDs expect series 0xFF, no ports and
// chipset code 5.
struct IdentityCase {
  std::optional<uint16_t> deviceId;  // nullopt: no LPC bridge, the slot reads all ones
  uint8_t series;
  bool family4D80;
  uint8_t portCount;
  uint8_t chipsetCode;
};

TEST(PchIdentity, FamilyOfTheLpcDeviceIdDecides) {
  // The rows sit on the edges of two blocks of 32 IDs: 0x4D80 and 0x4D9F match while 0x4D7F and
  // 0x4DA0 do not, so the low five bits must not affect the result.
  const IdentityCase cases[] = {
      {0x4D87, 3, true, 2, 7},     {0x4D80, 3, true, 2, 7},    {0x4D9F, 3, true, 2, 7},
      {0x3880, 3, false, 2, 7},    {0x389F, 3, false, 2, 7},   {0x4DA0, 0xFF, false, 0, 5},
      {0x4D7F, 0xFF, false, 0, 5}, {0x31E8, 0xFF, false, 0, 5}, {std::nullopt, 0xFF, false, 0, 5},
  };
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(c.deviceId.value_or(0xFFFF));
    platform::Machine machine;
    platform::ChipsetSettings settings;
    settings.lpc.present = c.deviceId.has_value();
    // With no bridge present the 0 is only a filler; the lookup sees 0xFFFF.
    settings.lpc.deviceId = c.deviceId.value_or(0);
    platform::InstallChipset(machine, settings);
    const platform::ActiveMachineScope scope(machine);
    EXPECT_EQ(PchSeries(), c.series);
    // Comparing with TRUE makes a series 3 row fail on any other nonzero result.
    EXPECT_EQ(PchIsSeries3() == TRUE, c.series == 3);
    EXPECT_EQ(PchIsFamily4D80() == TRUE, c.family4D80);
    EXPECT_EQ(PchSeriesPortCount(), c.portCount);
    EXPECT_EQ(GpioChipsetCode(), c.chipsetCode);
  }
}

TEST(PchIdentity, ReadsTheDeviceIdAfreshOnEveryCall) {
  platform::Machine machine;
  const platform::Chipset chipset = platform::InstallChipset(machine);
  const platform::ActiveMachineScope scope(machine);
  EXPECT_TRUE(PchIsSeries3());
  // Changes the ID between calls on the same machine; an answer cached from the first call would
  // still report series 3.
  chipset.lpc->Function().Poke(0x02, platform::AccessWidth::Word, 0x1234);
  EXPECT_FALSE(PchIsSeries3());
  EXPECT_EQ(GpioChipsetCode(), 5);
}

TEST(PchIdentity, HostBridgeByteFcMustBeExactlyFour) {
  // 5 and 0x84 both have bit 2 set, so testing that bit alone, or ignoring bit 7 (0x84 & 0x7F =
  // 4), would wrongly accept them.
  for (const uint8_t value : {uint8_t{0}, uint8_t{4}, uint8_t{5}, uint8_t{0x84}}) {
    SCOPED_TRACE(value);
    platform::Machine machine;
    platform::ChipsetSettings settings;
    settings.hostBridge.registerFc = value;
    platform::InstallChipset(machine, settings);
    const platform::ActiveMachineScope scope(machine);
    EXPECT_EQ(HostBridgeByteFcIs4() == TRUE, value == 4);
    EXPECT_TRUE(machine.GuestErrors().Empty());
  }
}

}  // namespace
