// Boots with the board's microcode settings: the stand-ins take them without a boot error, and a
// microcode volume the board cannot build is refused as board input, naming it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/board/input_error.h"
#include "tests/integration/boot_test_support.h"

namespace {

TEST(MicrocodeBoot, TheProviderAndTheHobTakeTheBoardsSettings) {
  for (const std::vector<std::string>& sets :
       {std::vector<std::string>{}, {"microcode-provider=update:2", "microcode-provider-status=0x8000000E"},
        {"microcode-provider=0xFFCD0060", "policy-byte-hob=none"}, {"microcode-volume=absent"},
        {"absent:PolicyByteHob", "absent:MicrocodeProviderPpi", "microcode-provider=update:0"}}) {
    const platform::BootReport report = BootWith(sets);
    EXPECT_TRUE(report.bootErrors.empty()) << (sets.empty() ? "default" : sets[0]);
    EXPECT_TRUE(report.guestErrors.empty()) << (sets.empty() ? "default" : sets[0]);
  }
}

// The step runs first in the board sequence: the default board's third update matches through its
// extended table; the provider's update wins when it names a real one; without the volume nothing
// is recorded, and the power HOB is made either way.
TEST(MicrocodeBoot, TheBoardStepRecordsThePatchThatFitsTheProcessor) {
  struct Case {
    std::vector<std::string> sets;
    std::optional<uint64_t> address;
    std::optional<uint64_t> size;
  };
  const Case cases[] = {
      {{}, 0xFFCD0C60, 0xC2C},
      {{"microcode-provider=update:1"}, 0xFFCD0860, 0x400},
      {{"microcode-provider=update:1", "microcode-provider-status=0x8000000E"}, 0xFFCD0C60, 0xC2C},
      {{"microcode-volume=absent"}, std::nullopt, std::nullopt},
      {{"Setup[0x2E]=0"}, std::nullopt, std::nullopt},  // no board step at level 0
  };
  for (const Case& c : cases) {
    const std::string name = c.sets.empty() ? "default" : c.sets[0];
    const platform::BootReport report = BootWith(c.sets);
    ASSERT_EQ(report.microcode.patch.has_value(), c.address.has_value()) << name;
    if (c.address) {
      EXPECT_EQ(report.microcode.patch->address, *c.address) << name;
      EXPECT_EQ(report.microcode.patch->size, c.size) << name;
      ASSERT_TRUE(report.microcode.patch->header) << name;
    }
    EXPECT_EQ(report.microcode.powerInfoHob.has_value(), name != "Setup[0x2E]=0") << name;
  }
}

TEST(MicrocodeBoot, UpdatesThatOverflowTheVolumeAreRefusedAsBoardInput) {
  try {
    (void)BootWith({"microcode:0.data-size=0x20000", "microcode:1.data-size=0x20000"});
    ADD_FAILURE() << "booted";
  } catch (const platform::InputError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("microcode volume: 3 updates take 0x40cec bytes"), std::string::npos) << message;
  }
}

}  // namespace
