// The front-to-back allocator over the LZMA decode scratch.
#include <gtest/gtest.h>

#include <cstdint>

#include "module/content/scratch_allocator.h"

namespace {

TEST(ScratchAllocatorTest, HandsOutFrontToBackUntilTooLittleIsLeft) {
  alignas(16) uint8_t scratch[256];
  ScratchAllocator allocator;
  InitScratchAllocator(&allocator, scratch, sizeof(scratch));
  EXPECT_EQ(ScratchAllocate(&allocator, 100), scratch);
  // The next block starts on the next 16-byte boundary.
  EXPECT_EQ(ScratchAllocate(&allocator, 40), scratch + 112);
  // 104 bytes remain, the first 8 of them padding.
  EXPECT_EQ(ScratchAllocate(&allocator, 97), nullptr);
  EXPECT_EQ(allocator.Used, 152u) << "a refused request takes nothing";
  EXPECT_EQ(ScratchAllocate(&allocator, 96), scratch + 160);
  EXPECT_EQ(ScratchAllocate(&allocator, 1), nullptr);
  EXPECT_EQ(ScratchAllocate(&allocator, 0), scratch + 256);
  EXPECT_TRUE(ScratchOwns(&allocator, scratch));
  EXPECT_TRUE(ScratchOwns(&allocator, scratch + 255));
  EXPECT_FALSE(ScratchOwns(&allocator, scratch + 256));
}

TEST(ScratchAllocatorTest, UnalignedScratchAndHugeRequests) {
  alignas(16) uint8_t scratch[64];
  ScratchAllocator allocator;
  InitScratchAllocator(&allocator, scratch + 4, 60);
  EXPECT_EQ(ScratchAllocate(&allocator, 8), scratch + 16);
  // A size near 4 GiB must not wrap the arithmetic into success.
  EXPECT_EQ(ScratchAllocate(&allocator, 0xFFFFFFF8u), nullptr);
  EXPECT_EQ(ScratchAllocate(&allocator, 24), scratch + 32);
  EXPECT_EQ(ScratchAllocate(&allocator, 1), nullptr);  // the padding to a boundary takes the last 8 bytes
}

}  // namespace
