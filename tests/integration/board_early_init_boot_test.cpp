// The board's early set-up in a whole boot of the default board: the Setup byte in PCD 129, the
// pads of Setup's pad list 0 looked at where the group table places them, and the lock walk, all
// between the entry's two POST codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "integration/boot_test_support.h"

namespace {

using platform::BootReport;

// Index of the first trace line holding every one of the words, at or after start.
std::optional<size_t> FindLine(const BootReport& report, const std::vector<std::string>& words, size_t start = 0) {
  const std::vector<std::string>& trace = *report.trace;
  for (size_t i = start; i < trace.size(); ++i) {
    bool all = true;
    for (const std::string& word : words) all = all && trace[i].find(word) != std::string::npos;
    if (all) return i;
  }
  return std::nullopt;
}

size_t CountLines(const BootReport& report, const std::vector<std::string>& words) {
  size_t count = 0;
  for (std::optional<size_t> at = FindLine(report, words); at; at = FindLine(report, words, *at + 1)) ++count;
  return count;
}

// Pads 10 and 11 of group 4 (port 0x6A) share the ownership register at 0x024 + 4.
const std::vector<std::string> ListedPadsOwnershipRead = {"read", "0xFD6A0028"};
// The lock walk's first message: configuration lock of group 0 (port 0x6E, 0x098) into the
// P2SB's address register.
const std::vector<std::string> FirstLockMessage = {"write", "0xC00F90D0", "0x6E000098"};

TEST(BoardEarlyInitBoot, RunsAtEntryOnTheDefaultBoard) {
  const BootReport report = BootWith({}, true);
  ASSERT_TRUE(report.trace.has_value());
  ASSERT_FALSE(report.pcdWrites.empty());
  EXPECT_EQ(report.pcdWrites.front().token, 129u);
  EXPECT_EQ(report.pcdWrites.front().value, 1u);  // Setup[0x52D]

  const auto start = FindLine(report, {"write", "0x0080", "0x9600"});
  const auto end = FindLine(report, {"write", "0x0080", "0x967F"});
  ASSERT_TRUE(start && end);
  const auto firstPad = FindLine(report, ListedPadsOwnershipRead, *start);
  ASSERT_TRUE(firstPad.has_value());
  const auto secondPad = FindLine(report, ListedPadsOwnershipRead, *firstPad + 1);
  ASSERT_TRUE(secondPad.has_value());
  const auto lock = FindLine(report, FirstLockMessage, *secondPad);
  ASSERT_TRUE(lock.has_value()) << "the pads are locked after they are set up";
  EXPECT_LT(*lock, *end);
  EXPECT_EQ(*report.entryStatus, EFI_SUCCESS);
}

TEST(BoardEarlyInitBoot, SetupAndPcd7DecideWhetherListedPadsAreLookedAt) {
  struct Case {
    std::vector<std::string> sets;
    size_t padReads;
  };
  const Case cases[] = {
      {{}, 2},
      {{"Setup[0x6C]=0"}, 0},              // list 0 off
      {{"Setup[0x79]=2"}, 0},              // not a pad list
      {{"Setup[0x80]=1"}, 1},              // one pad
      {{"pcd:7=0"}, 0},                    // the board does not apply Setup's lists
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sets));
    const BootReport report = BootWith(c.sets, true);
    EXPECT_EQ(CountLines(report, ListedPadsOwnershipRead), c.padReads);
    EXPECT_GE(CountLines(report, FirstLockMessage), 1u) << "every pad is locked either way";
  }
}

// Pad 4 of list 0 takes its number from record byte 0x20 (group byte of pad 0: 4) and its group
// from byte 0x24 (0): pad 0.4 becomes a driver-owned GPIO output, locked with the rest.
TEST(BoardEarlyInitBoot, AFifthListedPadComesFromTheBytesAfterTheFour) {
  const auto changed = [](const BootReport& report, uint8_t group, uint16_t pad) {
    for (const platform::GpioPadReport& row : report.gpio.pads)
      if (row.group == group && row.pad == pad) return row.after.hostOwn && row.after.dw0 != row.before.dw0;
    return false;
  };
  EXPECT_FALSE(changed(BootWith({}), 0, 4));
  const BootReport report = BootWith({"Setup[0x80]=5"});
  EXPECT_TRUE(changed(report, 0, 4));
  EXPECT_TRUE(changed(report, 4, 10));
  EXPECT_TRUE(changed(report, 4, 11));
}

TEST(BoardEarlyInitBoot, PchSetupAloneDoesNotStopTheCopyWithoutDevice20_3) {
  const BootReport report = BootWith({"Setup[0x52D]=0x42", "Pch[0x650]=1"});
  ASSERT_FALSE(report.pcdWrites.empty());
  EXPECT_EQ(report.pcdWrites.front().token, 129u);
  EXPECT_EQ(report.pcdWrites.front().value, 0x42u);
}

}  // namespace
