// SetFlashProtectedRanges: the five range records of PchFlashProtectBlock from the board's request
// and the flash regions, the boots and settings that leave them alone, and the recovery clean-up
// it registers; RecoveryHobCallback on a HOB that cannot hold its table.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "board_policy_fixture.h"
#include "module/board_policy/board_policy_update.h"
#include "module/board_policy/flash_protected_ranges.h"
#include "module/board_policy/recovery_hob_callback.h"
#include "module/pi/boot_mode.h"
#include "module/policy/policy_tables.h"
#include "platform/firmware/flash_regions.h"
#include "platform/pei/hob_list.h"

namespace {

using policy_test::PolicyPlatform;
using Region = platform::BoardDescription::FlashRegion;

constexpr uint16_t Record(unsigned k) { return static_cast<uint16_t>(0x1C + 8 * k); }

struct RangeRecord {
  uint32_t flags;
  uint16_t limit;
  uint16_t base;
  bool operator==(const RangeRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RangeRecord& r) {
  return out << std::hex << "{flags 0x" << r.flags << " limit 0x" << r.limit << " base 0x" << r.base << "}" << std::dec;
}

// Every record preset with all bits set, so that a write and a kept bit can be told apart.
constexpr RangeRecord Preset{0xFFFFFFFF, 0xFFFF, 0xFFFF};
constexpr RangeRecord Cleared{0xFFFFFFFC, 0, 0};

struct FlashBoard {
  explicit FlashBoard(std::map<uint32_t, Region> regions, bool install = true) : flash(std::move(regions)) {
    platform.SetByte(PolicyVariable::Pch, 0x657, 1);
    for (unsigned k = 0; k < 5; ++k) {
      platform.PresetDword(PchFlashProtectBlockGuid, Record(k), Preset.flags);
      platform.PresetDword(PchFlashProtectBlockGuid, Record(k) + 4, 0xFFFFFFFF);
    }
    if (install) EXPECT_EQ(flash.Install(platform.Core()), EFI_SUCCESS);
  }

  void Run(uint8_t settingByte = 1) {
    uint8_t pchSetup[PchSetupSize] = {};
    pchSetup[0x657] = settingByte;
    platform.Run([&] { SetFlashProtectedRanges(pchSetup, LocatePolicyTable(PolicyStage::PostMem)); });
  }

  RangeRecord At(unsigned k) const {
    return {platform.Field(PchFlashProtectBlockGuid, Record(k), 4),
            static_cast<uint16_t>(platform.Field(PchFlashProtectBlockGuid, Record(k) + 4, 2)),
            static_cast<uint16_t>(platform.Field(PchFlashProtectBlockGuid, Record(k) + 6, 2))};
  }

  // The notifications the module registered for the recovery clean-up.
  size_t RecoveryRegistrations() {
    size_t count = 0;
    for (const platform::RegisteredNotifyRecord& n : platform.Core().ModuleNotifications())
      if (n.callback == reinterpret_cast<uintptr_t>(&RecoveryHobCallback) && n.flags == 0x80000020u &&
          std::memcmp(&n.guid, &EndOfPeiPhasePpiGuid, sizeof(EFI_GUID)) == 0)
        ++count;
    return count;
  }

  PolicyPlatform platform;
  platform::FlashRegions flash;
};

TEST(FlashProtectedRanges, Record0CoversTheBiosRegionFrom0x191000ToItsEnd) {
  for (const uint32_t base : {0x00000000u, 0x00001000u, 0x00400000u, 0x0F000000u}) {
    SCOPED_TRACE(base);
    FlashBoard board({{1, {base, 0x01000000, EFI_SUCCESS}}});
    board.Run();
    // Write protection on, read protection off, every other flag bit as it was.
    const RangeRecord expected{0xFFFFFFFD, static_cast<uint16_t>((base + 0xFFFFFF) >> 12),
                               static_cast<uint16_t>((base + 0x191000) >> 12)};
    EXPECT_EQ(board.At(0), expected);
    for (unsigned k = 1; k < 5; ++k) EXPECT_EQ(board.At(k), Cleared) << k;
    EXPECT_EQ(board.RecoveryRegistrations(), 1u);
    ASSERT_EQ(board.flash.Queries().size(), 1u);
    EXPECT_EQ(board.flash.Queries()[0].region, 1u);
  }
}

TEST(FlashProtectedRanges, AFailedRegionQueryLeavesTheRecordCleared) {
  const std::map<uint32_t, Region> failing[] = {
      {{1, {0, 0x01000000, EFI_DEVICE_ERROR}}},
      {{0, {0, 0x1000, EFI_SUCCESS}}, {2, {0x1000, 0x1000, EFI_SUCCESS}}},  // no region 1: Not Found
  };
  for (const auto& regions : failing) {
    FlashBoard board(regions);
    board.Run();
    for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(board.At(k), Cleared) << k;
    EXPECT_EQ(board.RecoveryRegistrations(), 1u);
  }
}

// Flash-update and recovery boots must be able to write the flash; without the setting, the block or
// the flash module nothing is asked for at all. In every case the records stay as the earlier
// updates wrote them and no clean-up is registered.
TEST(FlashProtectedRanges, LeftAloneWithoutSettingBlockOrFlashModuleAndInUpdateOrRecoveryBoots) {
  const struct {
    const char* label;
    EFI_BOOT_MODE mode;
    uint8_t setting;
    bool hideBlock;
    bool flashModule;
  } cases[] = {
      {"FlashUpdateBoot", BOOT_ON_FLASH_UPDATE, 1, false, true},
      {"RecoveryBoot", BOOT_IN_RECOVERY_MODE, 1, false, true},
      {"SettingOff", BOOT_WITH_FULL_CONFIGURATION, 0, false, true},
      {"NoBlock", BOOT_WITH_FULL_CONFIGURATION, 1, true, true},
      {"NoFlashModule", BOOT_WITH_FULL_CONFIGURATION, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FlashBoard board({{1, {0, 0x01000000, EFI_SUCCESS}}}, c.flashModule);
    board.platform.Core().SetBootMode(c.mode);
    if (c.hideBlock) board.platform.HideBlock(PchFlashProtectBlockGuid);
    board.Run(c.setting);
    if (!c.hideBlock)
      for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(board.At(k), Preset) << k;
    EXPECT_EQ(board.RecoveryRegistrations(), 0u);
    EXPECT_TRUE(board.flash.Queries().empty());
  }
  // S3 resume is not one of them.
  FlashBoard resume({{1, {0, 0x01000000, EFI_SUCCESS}}});
  resume.platform.Core().SetBootMode(BOOT_ON_S3_RESUME);
  resume.Run();
  EXPECT_EQ(resume.At(0).base, 0x191);
}

// The board step hands on its PchSetup copy: the stored variable's byte 0x657 decides.
TEST(FlashProtectedRanges, TheBoardStepPassesItsPchSetupCopy) {
  for (const uint8_t setting : {0, 1}) {
    FlashBoard board({{1, {0, 0x01000000, EFI_SUCCESS}}});
    board.platform.SetByte(PolicyVariable::Pch, 0x657, setting);
    board.platform.Run([] { return BoardPolicyUpdate(LocatePolicyTable(PolicyStage::PostMem)); });
    EXPECT_EQ(board.At(0), setting ? (RangeRecord{0xFFFFFFFD, 0xFFF, 0x191}) : Preset) << int{setting};
    EXPECT_EQ(board.RecoveryRegistrations(), setting ? 1u : 0u);
  }
}

// ---- RecoveryHobCallback ----

class RecoveryHob : public testing::Test {
 protected:
  uint8_t* AddHob(uint32_t dataSize) {
    EFI_HOB_GUID_TYPE* hob = platform_.Core().AddGuidHob(RecoveryFixupHobGuid, dataSize);
    uint8_t* data = platform::GuidHobData(hob);
    std::memset(data, 0xFF, dataSize);
    return data;
  }
  EFI_STATUS Callback() {
    return platform_.Run([] { return RecoveryHobCallback(nullptr, &RecoveryHobNotify, nullptr); });
  }
  PolicyPlatform platform_;
};

TEST_F(RecoveryHob, ItsDescriptorAsksForTheEndOfPei) {
  EXPECT_EQ(RecoveryHobNotify.Flags, 0x80000020u);
  EXPECT_EQ(std::memcmp(RecoveryHobNotify.Guid, &EndOfPeiPhasePpiGuid, sizeof(EFI_GUID)), 0);
  EXPECT_EQ(RecoveryHobNotify.Notify, &RecoveryHobCallback);
}

// A HOB that ends inside the table has none: nothing past its end (nor in it) is written.
TEST_F(RecoveryHob, AHobTooShortForTheTableIsLeftAlone) {
  platform_.Core().SetBootMode(BOOT_IN_RECOVERY_MODE);
  uint8_t* short_ = AddHob(0x7CC + 5 * 8 - 8);  // the last entry missing
  uint8_t* next = AddHob(0x10);                 // the HOB after it in the list
  EXPECT_EQ(Callback(), EFI_NOT_FOUND);
  for (size_t i = 0; i < 0x7CC + 4 * 8; ++i) ASSERT_EQ(short_[i], 0xFF) << i;
  for (size_t i = 0; i < 0x10; ++i) ASSERT_EQ(next[i], 0xFF) << i;
}

TEST_F(RecoveryHob, AHobJustLargeEnoughIsCleared) {
  platform_.Core().SetBootMode(BOOT_IN_RECOVERY_MODE);
  uint8_t* data = AddHob(0x7CC + 5 * 8);
  EXPECT_EQ(Callback(), EFI_SUCCESS);
  for (unsigned k = 0; k < 5; ++k) {
    uint32_t words[2];
    std::memcpy(words, data + 0x7CC + 8 * k, 8);
    EXPECT_EQ(words[0], 0xFFFFFFFCu) << k;
    EXPECT_EQ(words[1], 0u) << k;
  }
}

}  // namespace
