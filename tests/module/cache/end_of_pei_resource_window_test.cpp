/*
 * Checks PublishResourceWindowHob by the HOB it creates and the PCD reads it makes. One test gives
 * each token its own value and inspects the HOB at raw byte offsets, so the layout is checked
 * independently of any struct declaration. The other uses up the HOB list first, so that creation
 * fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "end_of_pei_platform.h"
#include "module/cache/resource_window_hob.h"
#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/pei/hob_list.h"

namespace {

using end_of_pei_test::EndOfPeiPlatform;

// Copies the bytes out, which avoids alignment and aliasing trouble when reading a wider type from
// a byte pointer.
template <typename T>
T At(const uint8_t* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof(T));
  return value;
}

TEST(PublishResourceWindowHob, CopiesTheSevenTokensAndLeavesTheRestAlone) {
  platform::BoardDescription board = platform::DefaultBoard();
  board.pcds[8] = 0xFFFF0808;  // only the low 16 bits are the token's
  // The token's digits appear in both halves of each value, so a swapped token or a 64-bit value
  // cut to 32 bits shows up.
  board.pcds[279] = 0x02790279;
  board.pcds[154] = 0x01540154;
  board.pcds[61] = 0x0000006100000061;
  board.pcds[34] = 0x0000003400000034;
  board.pcds[101] = 0x0000010100000101;
  board.pcds[167] = 0x0000016700000167;
  EndOfPeiPlatform platform(board);
  platform.Run([] {
    PublishResourceWindowHob();
    return 0;
  });

  const auto hobs = platform.CreatedGuidHobs(ResourceWindowHobGuid);
  ASSERT_EQ(hobs.size(), 1u);
  const auto* bytes = reinterpret_cast<const uint8_t*>(hobs[0]);
  EXPECT_EQ(At<uint16_t>(bytes, 0x00), EFI_HOB_TYPE_GUID_EXTENSION);
  // The length includes the 24-byte GUID HOB header, leaving 176 bytes of data from offset 0x18.
  EXPECT_EQ(At<uint16_t>(bytes, 0x02), 200);
  EXPECT_EQ(At<uint16_t>(bytes, 0x18), 0x0808);
  EXPECT_EQ(At<uint32_t>(bytes, 0x1C), 0x02790279u);
  EXPECT_EQ(At<uint32_t>(bytes, 0x20), 0x01540154u);
  EXPECT_EQ(At<uint64_t>(bytes, 0x28), 0x0000006100000061u);
  EXPECT_EQ(At<uint64_t>(bytes, 0x30), 0x0000003400000034u);
  EXPECT_EQ(At<uint64_t>(bytes, 0x38), 0x0000010100000101u);
  EXPECT_EQ(At<uint64_t>(bytes, 0x40), 0x0000016700000167u);
  // Bytes nobody here owns keep what the PEI core put into the new HOB.
  const uint8_t fill = platform::HobList::NewHobFill;
  // These are the gaps before the aligned 32-bit field at 0x1C and the 64-bit field at 0x28.
  for (size_t offset : {size_t{0x1A}, size_t{0x1B}, size_t{0x24}, size_t{0x25}, size_t{0x26}, size_t{0x27}})
    EXPECT_EQ(bytes[offset], fill) << offset;
  for (size_t offset = 0x48; offset < 200; ++offset) ASSERT_EQ(bytes[offset], fill) << offset;

  // In the order of the HOB's fields, each token once, with the getter of its width.
  std::vector<std::pair<uint32_t, platform::PcdAccess>> reads;
  for (const auto& read : platform.Pcds().Reads()) reads.emplace_back(read.token, read.access);
  using A = platform::PcdAccess;
  EXPECT_EQ(reads, (std::vector<std::pair<uint32_t, A>>{{8, A::Get16}, {279, A::Get32}, {154, A::Get32}, {61, A::Get64},
                                                         {34, A::Get64}, {101, A::Get64}, {167, A::Get64}}));
}

TEST(PublishResourceWindowHob, WritesNothingWhenTheHobCannotBeMade) {
  EndOfPeiPlatform platform(platform::DefaultBoard());
  // Fill the HOB list up to the last few bytes.
  while (platform.Core().AddHob(EFI_HOB_TYPE_GUID_EXTENSION, 0x400) != nullptr) {
  }
  // Smaller HOBs use up the space the 0x400 ones could not, so one of 200 bytes no longer fits.
  while (platform.Core().AddHob(EFI_HOB_TYPE_GUID_EXTENSION, 0x20) != nullptr) {
  }
  platform.Run([] {
    PublishResourceWindowHob();
    return 0;
  });
  EXPECT_TRUE(platform.CreatedGuidHobs(ResourceWindowHobGuid).empty());
  // An empty read list shows that no token is fetched before the HOB exists.
  EXPECT_TRUE(platform.Pcds().Reads().empty());
}

}  // namespace
