// The SMRAM descriptor HOB as the SMM set-up stand-in lays it down.
#include <gtest/gtest.h>

#include <cstring>

#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/firmware/smram_descriptors.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Checks the SMRAM descriptor HOB byte by byte, at fixed offsets instead of through a descriptor
// struct, so a change of layout shows up. This helper copies each field out with memcpy, which
// works at any alignment. One test publishes the default board's regions through a core; the other
// looks at the data alone, built without one.
template <typename T>
T At(const uint8_t* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof(T));
  return value;
}

TEST(SmramDescriptorsTest, PublishesTheDefaultBoardsTsegInThePiLayout) {
  Machine machine;
  PeiCore core(machine);
  const EFI_HOB_GUID_TYPE* hob = PublishSmramDescriptors(core, DefaultBoard().smram);
  ASSERT_NE(hob, nullptr);
  EXPECT_EQ(core.FindGuidHob(SmramDescriptorHobGuid), hob);

  const auto* bytes = reinterpret_cast<const uint8_t*>(hob);
  EXPECT_EQ(hob->Header.HobType, EFI_HOB_TYPE_GUID_EXTENSION);
  // 24 bytes of GUID HOB header, a 4-byte count and 4 bytes of padding make 0x20; two descriptors
  // of 32 bytes follow.
  EXPECT_EQ(hob->Header.HobLength, 0x20 + 2 * 32);
  EXPECT_EQ(At<uint32_t>(bytes, 0x18), 2u);
  EXPECT_EQ(At<uint32_t>(bytes, 0x1C), 0u);
  // Two regions, 8 MiB from 0x7B000000; the SMM core's page first.
  const uint64_t expected[2][4] = {{0x7B000000, 0x7B000000, 0x1000, SmramClosed | SmramCacheable | SmramAllocated},
                                   {0x7B001000, 0x7B001000, 0x7FF000, SmramClosed | SmramCacheable}};
  for (size_t i = 0; i < 2; ++i)
    for (size_t field = 0; field < 4; ++field)
      EXPECT_EQ(At<uint64_t>(bytes, 0x20 + 32 * i + 8 * field), expected[i][field]) << i << "." << field;
}

TEST(SmramDescriptorsTest, WritesTheCountTheBoardClaims) {
  BoardDescription::Smram smram = DefaultBoard().smram;
  // The claimed count is written as given, even though only two descriptors follow it.
  smram.claimedCount = 7;
  const std::vector<uint8_t> data = SmramDescriptorHobData(smram);
  EXPECT_EQ(data.size(), 8u + 2 * 32);
  EXPECT_EQ(At<uint32_t>(data.data(), 0), 7u);

  EXPECT_EQ(SmramDescriptorHobData({}), std::vector<uint8_t>(8, 0));
}

}  // namespace
}  // namespace platform
