#include <gtest/gtest.h>

#include <cstring>

#include "tests/module/cache/end_of_pei_platform.h"
#include "module/core/entry/callbacks.h"
#include "module/pi/guids.h"
#include "platform/board/default_board.h"

namespace {

using end_of_pei_test::EndOfPeiPlatform;

EFI_STATUS RunCallback(EndOfPeiPlatform& platform) {
  return platform.Run([] { return EndOfPeiCallback(nullptr, nullptr, nullptr); });
}

TEST(EndOfPeiCallback, RunsAllThreeStepsAndAnswersWithTheCacheMapStatus) {
  struct Case {
    const char* name;
    bool mtrrs;
    bool variables;
    EFI_STATUS status;
  } cases[] = {
      {"everything there", true, true, EFI_SUCCESS},
      // The window step fails first thing, and the HOB is still published.
      {"no variable service", true, false, EFI_SUCCESS},
      // The cache map fails; the window tokens and the HOB still follow.
      {"no MTRRs", false, true, EFI_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::BoardDescription board = platform::DefaultBoard();
    if (!c.mtrrs) board.cpuid[1].edx &= ~(1u << 12);
    if (!c.variables) board.absent.insert("EFI_PEI_READ_ONLY_VARIABLE2_PPI");
    EndOfPeiPlatform platform(board);

    EXPECT_EQ(RunCallback(platform), c.status);
    EXPECT_EQ(platform.Machine().Msr(0x2FF), c.mtrrs ? 0xC06u : 0u);
    EXPECT_EQ(platform.PcdWrites().size(), c.variables ? 4u : 0u);
    EXPECT_EQ(platform.CreatedGuidHobs(ResourceWindowHobGuid).size(), 1u);
  }
}

TEST(EndOfPeiCallback, TheHobCarriesTheWindowsTheSecondStepWrote) {
  platform::BoardDescription board = platform::DefaultBoard();
  board.FindVariable("SaSetup")->bytes[0x86] = 1;
  EndOfPeiPlatform platform(board);
  ASSERT_EQ(RunCallback(platform), EFI_SUCCESS);

  const auto hobs = platform.CreatedGuidHobs(ResourceWindowHobGuid);
  ASSERT_EQ(hobs.size(), 1u);
  const auto* bytes = reinterpret_cast<const uint8_t*>(hobs[0]);
  uint64_t window[4];
  std::memcpy(window, bytes + 0x28, sizeof(window));
  EXPECT_EQ(window[0], 0x4000000000u);
  EXPECT_EQ(window[1], 0x7FFFFFFFFFu);
  EXPECT_EQ(window[2], 0x4000000000u);
  EXPECT_EQ(window[3], 0x7FFFFFFFFFu);
}

}  // namespace
