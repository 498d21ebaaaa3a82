// The GPIO section folds pads that only took their locks and lists every pad whose configuration
// changed.
#include <gtest/gtest.h>

#include "platform/report/text/gpio_text.h"

namespace platform {
namespace {

GpioPadReport Pad(uint8_t group, uint16_t pad, GpioPadRegisters before, GpioPadRegisters after) {
  return {group, pad, 0x07000000u | uint32_t{group} << 16 | pad, before, after};
}

TEST(GpioText, PadsThatOnlyTookTheirLocksFoldIntoOneLineAndChangedPadsAreListed) {
  GpioPadRegisters open;
  open.dw0 = 0x100;
  GpioPadRegisters locked = open;
  locked.cfgLock = locked.txLock = true;
  GpioPadRegisters reconfigured = locked;
  reconfigured.dw0 = 0x80000200;
  GpioPadRegisters outputOnly = open;
  outputOnly.txLock = true;

  GpioReport gpio;
  gpio.table = GpioTableId::A;
  for (uint8_t group = 0; group <= 17; ++group)
    for (uint16_t pad = 0; pad < (group < 6 ? 21 : 20); ++pad)
      if (gpio.pads.size() < 366) gpio.pads.push_back(Pad(group, pad, open, locked));
  gpio.pads.push_back(Pad(4, 40, open, reconfigured));
  gpio.pads.push_back(Pad(5, 41, open, outputOnly));  // alone in its kind: listed, not counted
  gpio.counts = {367, 1};

  const std::string text = GpioToText(gpio);
  EXPECT_NE(text.find("\n  366 pads: locked (config and output), nothing else changed (groups 0-17)\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n      4  40  0x07040028  GPIO      out     host/ACPI    cfg+tx  dw0 0x00000100->0x80000200, "
                      "cfgLock 0->1, txLock 0->1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n      5  41  0x07050029  GPIO      in      host/ACPI    tx      txLock 0->1\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("0x07000000"), std::string::npos) << "a folded pad has no row of its own";
  EXPECT_NE(text.find("  2 pad(s) listed in full:\n"), std::string::npos) << text;
}

TEST(GpioText, LockOnlyChangesAreWordedByWhatTheyLockedOrUnlocked) {
  GpioPadRegisters none;
  GpioPadRegisters both = none;
  both.cfgLock = both.txLock = true;
  GpioPadRegisters config = none;
  config.cfgLock = true;
  GpioPadRegisters moved = both;
  moved.gpeEn = true;
  EXPECT_EQ(GpioLockOnlyChange(none, both), "locked (config and output)");
  EXPECT_EQ(GpioLockOnlyChange(both, none), "unlocked (config and output)");
  EXPECT_EQ(GpioLockOnlyChange(none, config), "config locked");
  EXPECT_EQ(GpioLockOnlyChange(config, both), "output locked");
  EXPECT_EQ(GpioLockOnlyChange(none, moved), std::nullopt) << "an interrupt enable is configuration";
}

}  // namespace
}  // namespace platform
