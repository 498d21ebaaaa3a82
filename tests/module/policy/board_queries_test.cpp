// BoardListQuery and BoardSettingByte against the board-module stand-ins: the exact argument lists,
// what each answer (result, status, warning, missing PPI) turns into.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "module/policy/board_queries.h"
#include "platform/firmware/board_queries_ppi.h"
#include "policy_fixture.h"

namespace {

using platform::BoardQueryPpis;
using platform::BoardQuerySettings;
using policy_test::PolicyPlatform;

// Gives simulated board PPIs prepared answers, runs BoardListQuery and BoardSettingByte on the
// simulated platform and checks both the value returned and the calls the PPIs recorded. Each half
// of the file has a table for how status, result and a missing PPI combine. This status is a
// warning: its high bit is clear, so it is no error, and the answer that comes with it still
// counts.
constexpr EFI_STATUS WarnWriteFailure = 3;

struct ListCase {
  const char* Label;
  bool Installed;
  EFI_STATUS Status;
  uint32_t Result;
  bool Expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.Label; }

// The rows for an error and for a missing PPI keep the non-zero result 5, so false can only come
// from the status or the absence, not from the result.
const ListCase ListCases[] = {
    {"NonZeroResult", true, EFI_SUCCESS, 5, true},
    {"ZeroResult", true, EFI_SUCCESS, 0, false},
    {"ErrorStatus", true, EFI_NOT_FOUND, 5, false},
    {"WarningStatusCounts", true, WarnWriteFailure, 1, true},
    {"PpiMissing", false, EFI_SUCCESS, 5, false},
};

class BoardListCases : public testing::TestWithParam<ListCase> {};

TEST_P(BoardListCases, AnswersFromTheResult) {
  const ListCase& c = GetParam();
  PolicyPlatform platform;
  BoardQuerySettings settings;
  settings.list = {c.Status, c.Result};
  // Without the PPI the prepared answer must stay unused; the last check then expects no recorded
  // call at all.
  settings.installBoardListPpi = c.Installed;
  BoardQueryPpis boards(settings);
  ASSERT_EQ(boards.Install(platform.Core()), EFI_SUCCESS);

  EXPECT_EQ(platform.Run([] { return BoardListQuery(); }), c.Expected);
  EXPECT_EQ(boards.ListCalls().size(), c.Installed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, BoardListCases, testing::ValuesIn(ListCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(BoardListQuery, PassesTheBoardListAndServices) {
  PolicyPlatform platform;
  BoardQueryPpis boards(BoardQuerySettings{});
  ASSERT_EQ(boards.Install(platform.Core()), EFI_SUCCESS);
  (void)platform.Run([] { return BoardListQuery(); });
  // ASSERT, because the next line takes element 0 and an empty list would make that access
  // invalid.
  ASSERT_EQ(boards.ListCalls().size(), 1u);
  const platform::BoardListCall& call = boards.ListCalls()[0];
  EXPECT_TRUE(call.servicesKnown);
  EXPECT_FALSE(call.resultNull);
  // Order, length and the closing 0xFF and 0 are all compared, so adding or moving an entry in the
  // module's list needs the same change here.
  EXPECT_EQ(call.values, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xFF, 0}));
}

struct SettingCase {
  const char* Label;
  bool Installed;
  // An empty optional registers nothing under that number, which is how UnknownSettingGivesZero is
  // set up.
  std::optional<platform::BoardDescription::BoardSetting> Setting;  // of number 0x743
  uint8_t Expected;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.Label; }

// The byte is 0x42 wherever a value exists, so a result of 0 shows that it was discarded. In
// TooLargeGivesZero the setting has two bytes while one is asked for, and the first byte must not
// be returned as a partial answer.
const SettingCase SettingCases[] = {
    {"ByteRead", true, platform::BoardDescription::BoardSetting{{0x42}, EFI_SUCCESS}, 0x42},
    {"WarningDeliversTheByte", true, platform::BoardDescription::BoardSetting{{0x42}, WarnWriteFailure}, 0x42},
    {"ErrorGivesZero", true, platform::BoardDescription::BoardSetting{{0x42}, EFI_DEVICE_ERROR}, 0},
    {"TooLargeGivesZero", true, platform::BoardDescription::BoardSetting{{0x42, 0x43}, EFI_SUCCESS}, 0},
    {"UnknownSettingGivesZero", true, std::nullopt, 0},
    {"PpiMissingGivesZero", false, platform::BoardDescription::BoardSetting{{0x42}, EFI_SUCCESS}, 0},
};

class BoardSettingCases : public testing::TestWithParam<SettingCase> {};

TEST_P(BoardSettingCases, ReadsSetting743) {
  const SettingCase& c = GetParam();
  PolicyPlatform platform;
  BoardQuerySettings settings;
  settings.installBoardSettingPpi = c.Installed;
  // Has to happen before the PPIs are built from these settings. When the row has no value, 0x744
  // is the only setting left.
  if (c.Setting) settings.settings[BoardRootPortSetting] = *c.Setting;
  settings.settings[0x744] = {{0x99}, EFI_SUCCESS};  // a neighbour that must not be read instead
  BoardQueryPpis boards(settings);
  ASSERT_EQ(boards.Install(platform.Core()), EFI_SUCCESS);

  EXPECT_EQ(platform.Run([] { return BoardSettingByte(); }), c.Expected);
  // With the PPI missing there is no recorded call to look at, so only the returned zero is
  // checked.
  if (c.Installed) {
    // A single call in each of these rows, the failing ones included: an error or a size that is
    // too small must not lead to a second attempt.
    ASSERT_EQ(boards.SettingCalls().size(), 1u);
    const platform::BoardSettingCall& call = boards.SettingCalls()[0];
    EXPECT_TRUE(call.servicesKnown);
    EXPECT_EQ(call.setting, 0x743u);
    // One byte is requested even when the setting is larger, which is what produces the too-large
    // case.
    EXPECT_EQ(call.sizeAsked, 1u);
    // Compared as raw bytes, all 16 of them, so the right number in a different setting space
    // would still fail.
    EXPECT_EQ(std::memcmp(&call.space, &BoardSettingSpaceGuid, sizeof(EFI_GUID)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, BoardSettingCases, testing::ValuesIn(SettingCases),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
