// The stand-ins of the board modules the board policy asks: the board-item module's fourth member,
// the flash module's region query, and the recovery module's range table.
#include <gtest/gtest.h>

#include <cstring>

#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/firmware/board_items.h"
#include "platform/firmware/flash_regions.h"
#include "platform/firmware/recovery_fixup_hob.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

using ItemAnswer = BoardDescription::BoardItemAnswer;

// Each item maps to an optional result byte and a status, and the two are independent: item 0x11
// fails with EFI_DEVICE_ERROR and still delivers 7. The calls are made through the located
// interface, as a module would make them, and then compared with the recorded log.
TEST(BoardItemsTest, AnswersEachItemAsTheBoardSaysAndRecordsTheCall) {
  Machine machine;
  PeiCore core(machine);
  BoardItems items({{0x3D, {1, EFI_SUCCESS}}, {0x10, {std::nullopt, EFI_DEVICE_ERROR}}, {0x11, {7, EFI_DEVICE_ERROR}}});
  ASSERT_EQ(items.Install(core), EFI_SUCCESS);
  void* located = core.FindPpi(BoardItemPpiGuid);
  ASSERT_EQ(located, items.Interface());
  const auto* ppi = static_cast<const BoardItemInterface*>(located);
  PeiServicesPtr services = core.ServicesLocation();

  const struct {
    uint32_t item;
    EFI_STATUS status;
    uint8_t result;  // starting from 0xEE
  } cases[] = {
      {0x3D, EFI_SUCCESS, 1},
      {0x10, EFI_DEVICE_ERROR, 0xEE},  // no byte chosen: nothing written
      {0x11, EFI_DEVICE_ERROR, 7},     // a chosen byte comes with any status
      {0x12, EFI_NOT_FOUND, 0xEE},     // not listed
  };
  for (const auto& c : cases) {
    // 0xEE is none of the configured answers, so finding it afterwards proves that the result was
    // not written.
    uint8_t result = 0xEE;
    EXPECT_EQ(ppi->ReadItem(services, ppi, c.item, 5, 6, &result, 1), c.status) << c.item;
    EXPECT_EQ(result, c.result) << c.item;
  }
  uint8_t untouched = 0xEE;
  // A null services pointer does not stop the answer; it is only noted in the record as
  // servicesKnown being false.
  EXPECT_EQ(ppi->ReadItem(nullptr, ppi, 0x3D, 0, 0, &untouched, 0), EFI_SUCCESS);
  EXPECT_EQ(untouched, 0xEE);  // a result of no bytes is not written
  // A null result with a size of 1 is tolerated: the item's status comes back and the record notes
  // the null.
  EXPECT_EQ(ppi->ReadItem(services, ppi, 0x3D, 0, 0, nullptr, 1), EFI_SUCCESS);

  // Four calls from the table and the two after it make six, so indices 4 and 5 are the zero-size
  // and the null-result call.
  ASSERT_EQ(items.Calls().size(), 6u);
  const BoardItemCall& first = items.Calls()[0];
  EXPECT_TRUE(first.servicesKnown);
  EXPECT_EQ(first.item, 0x3Du);
  EXPECT_EQ(first.first, 5u);
  EXPECT_EQ(first.second, 6u);
  EXPECT_EQ(first.resultSize, 1u);
  EXPECT_FALSE(first.resultNull);
  EXPECT_FALSE(items.Calls()[4].servicesKnown);
  EXPECT_EQ(items.Calls()[4].resultSize, 0u);
  EXPECT_TRUE(items.Calls()[5].resultNull);

  // A missing This is refused and not recorded.
  uint8_t result = 0;
  EXPECT_EQ(ppi->ReadItem(services, nullptr, 0x3D, 0, 0, &result, 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ(items.Calls().size(), 6u);
}

// A region's base and size reach the caller only when its status is EFI_SUCCESS. Region 2 has both
// configured, yet its query must leave the outputs alone.
TEST(FlashRegionsTest, ReportsTheBoardsRegionsAndFailsTheOthers) {
  Machine machine;
  PeiCore core(machine);
  FlashRegions regions({{1, {0, 0x01000000, EFI_SUCCESS}}, {2, {0x1000, 0x2000, EFI_DEVICE_ERROR}}});
  ASSERT_EQ(regions.Install(core), EFI_SUCCESS);
  void* located = core.FindPpi(FlashRegionPpiGuid);
  ASSERT_NE(located, nullptr);
  const auto* ppi = static_cast<const FlashRegionInterface*>(located);
  // The ninth member, as the module reaches it: the pointer at offset 0x20 of the interface.
  uint32_t member = 0;
  // Eight 4-byte members come before it, 8 * 4 = 0x20. The raw read catches a member added or
  // removed ahead of GetRegion, which a call through the struct type would not notice.
  std::memcpy(&member, static_cast<const uint8_t*>(located) + 0x20, 4);
  EXPECT_NE(member, 0u);

  uint32_t base = 0xAAAAAAAA, size = 0xBBBBBBBB;
  EXPECT_EQ(ppi->GetRegion(ppi, 1, &base, &size), EFI_SUCCESS);
  EXPECT_EQ(base, 0u);
  EXPECT_EQ(size, 0x01000000u);

  // Set once for both failing queries, since neither may write; the checks after them cover the
  // two together.
  base = 0xAAAAAAAA, size = 0xBBBBBBBB;
  EXPECT_EQ(ppi->GetRegion(ppi, 2, &base, &size), EFI_DEVICE_ERROR);
  EXPECT_EQ(ppi->GetRegion(ppi, 3, &base, &size), EFI_NOT_FOUND);
  EXPECT_EQ(base, 0xAAAAAAAAu);
  EXPECT_EQ(size, 0xBBBBBBBBu);
  EXPECT_EQ(ppi->GetRegion(ppi, 1, nullptr, &size), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ppi->GetRegion(nullptr, 1, &base, &size), EFI_INVALID_PARAMETER);

  // Five calls were made but four are recorded: the one with a null This leaves no entry. Index 3
  // is therefore the query with the null base.
  ASSERT_EQ(regions.Queries().size(), 4u);
  EXPECT_EQ(regions.Queries()[1].region, 2u);
  EXPECT_EQ(regions.Queries()[1].status, EFI_DEVICE_ERROR);
  EXPECT_EQ(regions.Queries()[3].status, EFI_INVALID_PARAMETER);
}

// The table is written through the publisher and checked twice, once as raw bytes at fixed offsets
// and once through ReadRecoveryRanges, so an error shared by writer and reader cannot pass.
TEST(RecoveryFixupHobTest, HoldsTheBoardsFiveEntriesAtOffset7CC) {
  Machine machine;
  PeiCore core(machine);
  std::array<BoardDescription::RecoveryRange, 5> ranges{};
  // Every word is distinct, for example {0x23, 0x1002} for k = 2, so swapped fields or shifted
  // entries show.
  for (uint32_t k = 0; k < 5; ++k) ranges[k] = {0x10 * k + 3, 0x1000 + k};
  const EFI_HOB_GUID_TYPE* hob = PublishRecoveryFixupHob(core, ranges);
  ASSERT_NE(hob, nullptr);
  EXPECT_EQ(core.FindGuidHob(RecoveryFixupHobGuid), hob);
  // Five entries of 8 bytes from 0x7CC end at 0x7CC + 0x28 = 0x7F4, which is the length of the
  // data before rounding.
  EXPECT_EQ(hob->Header.HobLength, (GuidHobDataOffset + 0x7F4 + 7) & ~7u);  // HOBs are 8-byte multiples
  const auto* data = reinterpret_cast<const uint8_t*>(hob) + GuidHobDataOffset;
  for (uint32_t k = 0; k < 5; ++k) {
    uint32_t words[2];
    std::memcpy(words, data + 0x7CC + 8 * k, 8);
    EXPECT_EQ(words[0], 0x10 * k + 3) << k;
    EXPECT_EQ(words[1], 0x1000 + k) << k;
  }
  // An assertion rather than an expectation, so a misplaced table stops at its first wrong byte
  // instead of reporting up to 0x7CC of them.
  for (size_t i = 0; i < 0x7CC; ++i) ASSERT_EQ(data[i], 0) << i;
  EXPECT_EQ(ReadRecoveryRanges(hob), ranges);
  EXPECT_EQ(ReadRecoveryRanges(nullptr), std::nullopt);
}

}  // namespace
}  // namespace platform
