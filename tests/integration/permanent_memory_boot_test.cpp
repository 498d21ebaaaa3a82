// The permanent memory a board gives the PEI core decides whether the policy update's large
// reservations succeed: a 64 MiB per-thread region and a 64 MiB trace-hub buffer, each aligned to
// its own size, as on a real client board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "integration/boot_test_support.h"
#include "platform/board/input_error.h"

namespace {

uint32_t PostMemField(const platform::BootReport& report, const char* block, size_t offset) {
  const auto* found = report.policy.FindBlock(PolicyStage::PostMem, block);
  if (found == nullptr) return 0xDEADBEEF;
  uint32_t value = 0;
  std::memcpy(&value, found->bytes.data() + offset, sizeof(value));
  return value;
}

const std::vector<std::string> LargeReservations = {
    "Setup[0x2E]=2",  // the second stage reserves the per-thread region
    "Cpu[0xEF]=12",   // 2^12 pages (16 MiB) for each of the 4 threads
    "Si[0x01]=1", "Sa[0x8B]=1", "Sa[0x8C]=3",  // trace hub 0 buffer A: 64 MiB
};

struct MemoryCase {
  const char* memorySize;  // nullptr: the default board's
  bool reserved;
};

TEST(PermanentMemoryBoot, TheLargeReservationsFitTheDefaultBoardButNotSixteenMib) {
  const MemoryCase cases[] = {{nullptr, true}, {"memory-size=512M", true}, {"memory-size=16M", false}};
  for (const MemoryCase& c : cases) {
    std::vector<std::string> sets = LargeReservations;
    if (c.memorySize != nullptr) sets.push_back(c.memorySize);
    SCOPED_TRACE(c.memorySize != nullptr ? c.memorySize : "default");
    const platform::BootReport report = BootWith(sets);
    EXPECT_TRUE(report.bootErrors.empty());
    const uint32_t region = PostMemField(report, "CpuPerThreadMemoryBlock", 0x20);
    const uint32_t buffer = PostMemField(report, "SiOptionBlock", 0x2C);
    if (c.reserved) {
      EXPECT_NE(region, 0u);
      EXPECT_EQ(region % 0x1000000, 0u);
      EXPECT_EQ(PostMemField(report, "CpuPerThreadMemoryBlock", 0x28), 0x4000000u);
      EXPECT_NE(buffer, 0u);
      EXPECT_EQ(buffer % 0x4000000, 0u);
    } else {
      EXPECT_EQ(region, 0u);
      EXPECT_EQ(buffer, 0u);
    }
  }
}

// Two boots of one board hand out the same addresses, also with the larger memory.
TEST(PermanentMemoryBoot, RepeatedBootsReserveAtTheSameAddresses) {
  const platform::BootReport first = BootWith(LargeReservations);
  const platform::BootReport second = BootWith(LargeReservations);
  EXPECT_EQ(PostMemField(first, "SiOptionBlock", 0x2C), PostMemField(second, "SiOptionBlock", 0x2C));
  EXPECT_EQ(PostMemField(first, "CpuPerThreadMemoryBlock", 0x20), PostMemField(second, "CpuPerThreadMemoryBlock", 0x20));
}

}  // namespace
