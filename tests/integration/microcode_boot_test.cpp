// Boots with the board's microcode settings: the stand-ins take them without a boot error, and a
// microcode volume the board cannot build is refused as board input, naming it.
#include <gtest/gtest.h>

#include <string>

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
