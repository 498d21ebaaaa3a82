// The three group tables against the hardware's published group tables, the choice among them by
// the PCH's device ID, and the validity rules for pads, groups and register indexes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "module/board/gpio_group_tables.h"
#include "module/board/gpio_groups.h"
#include "module/board/gpio_pads.h"
#include "module/board/gpio_unlock_hob.h"
#include "tests/module/board/gpio_platform.h"

namespace {

using gpio_test::GpioPlatform;

// The groups as the PCH documentation lists them: index, port, own, host own, GPE enable, SMI
// enable, NMI enable, configuration lock, output lock, pad configuration, pads; '-' for none.
constexpr const char* Family4D80Published[] = {
    "| 0 | 0x6E | 0x044 | 0x0CC | 0x16C | - | - | 0x098 | 0x09C | 0x970 | 21 |",
    "| 1 | 0x6E | 0x034 | 0x0C8 | 0x168 | 0x1A8 | 0x1E8 | 0x090 | 0x094 | 0x7D0 | 26 |",
    "| 2 | 0x6D | 0x04C | 0x0CC | 0x16C | 0x1AC | 0x1EC | 0x098 | 0x09C | 0xAF0 | 24 |",
    "| 3 | 0x6D | 0x02C | 0x0C4 | 0x164 | 0x1A4 | 0x1E4 | 0x088 | 0x08C | 0x780 | 26 |",
    "| 4 | 0x6A | 0x024 | 0x0C4 | 0x164 | 0x1A4 | 0x1E4 | 0x088 | 0x08C | 0x660 | 24 |",
    "| 5 | 0x69 | 0x020 | 0x0C0 | 0x160 | - | - | 0x080 | 0x084 | 0x600 | 8 |",
    "| 6 | 0x6D | 0x020 | 0x0C0 | 0x160 | - | - | 0x080 | 0x084 | 0x600 | 24 |",
    "| 7 | 0x6E | 0x054 | 0x0D4 | 0x174 | - | - | 0x0A8 | 0x0AC | 0xB40 | 8 |",
    "| 8 | 0x6E | 0x050 | 0x0D0 | 0x170 | - | - | 0x0A0 | 0x0A4 | 0xAC0 | 8 |",
    "| 9 | 0x6C | 0x020 | 0x0C0 | 0x160 | - | - | 0x080 | 0x084 | 0x600 | 15 |",
    "| 10 | 0x6D | 0x03C | 0x0C8 | 0x168 | - | - | 0x090 | 0x094 | 0x920 | 29 |",
    "| 11 | 0x6B | 0x028 | 0x0C4 | - | - | - | 0x088 | 0x08C | 0x6F0 | 92 |",
    "| 12 | 0x6A | 0x038 | 0x0CC | - | - | - | 0x098 | 0x09C | 0x870 | 4 |",
    "| 13 | 0x6E | 0x02C | 0x0C4 | 0x164 | - | - | 0x088 | 0x08C | 0x740 | 9 |",
    "| 14 | 0x6B | 0x020 | 0x0C0 | - | - | - | 0x080 | 0x084 | 0x600 | 15 |",
    "| 15 | 0x6A | 0x030 | 0x0C8 | - | - | - | 0x090 | 0x094 | 0x7E0 | 9 |",
    "| 16 | 0x6A | 0x020 | 0x0C0 | - | - | - | 0x080 | 0x084 | 0x600 | 6 |",
    "| 17 | 0x6E | 0x020 | 0x0C0 | 0x160 | - | - | 0x080 | 0x084 | 0x600 | 20 |",
};
// Seventeen rows, without a group 17. Ports and pad counts equal those of the first seventeen rows
// above, but the offsets do not. On port 0x6E the missing 20-pad group moves the pad
// configurations of the others down by 20 * 16 = 0x140 bytes, as in group 0 from 0x970 to 0x830.
// On the other ports only the host-own offset changes, by 0x10.
constexpr const char* Series3Published[] = {
    "| 0 | 0x6E | 0x038 | 0x0B8 | 0x168 | - | - | 0x090 | 0x094 | 0x830 | 21 |",
    "| 1 | 0x6E | 0x028 | 0x0B4 | 0x164 | 0x1A4 | 0x1E4 | 0x088 | 0x08C | 0x690 | 26 |",
    "| 2 | 0x6D | 0x04C | 0x0BC | 0x16C | 0x1AC | 0x1EC | 0x098 | 0x09C | 0xAF0 | 24 |",
    "| 3 | 0x6D | 0x02C | 0x0B4 | 0x164 | 0x1A4 | 0x1E4 | 0x088 | 0x08C | 0x780 | 26 |",
    "| 4 | 0x6A | 0x024 | 0x0B4 | 0x164 | 0x1A4 | 0x1E4 | 0x088 | 0x08C | 0x660 | 24 |",
    "| 5 | 0x69 | 0x020 | 0x0B0 | 0x160 | - | - | 0x080 | 0x084 | 0x600 | 8 |",
    "| 6 | 0x6D | 0x020 | 0x0B0 | 0x160 | - | - | 0x080 | 0x084 | 0x600 | 24 |",
    "| 7 | 0x6E | 0x048 | 0x0C0 | 0x170 | - | - | 0x0A0 | 0x0A4 | 0xA00 | 8 |",
    "| 8 | 0x6E | 0x044 | 0x0BC | 0x16C | - | - | 0x098 | 0x09C | 0x980 | 8 |",
    "| 9 | 0x6C | 0x020 | 0x0B0 | 0x160 | - | - | 0x080 | 0x084 | 0x600 | 15 |",
    "| 10 | 0x6D | 0x03C | 0x0B8 | 0x168 | - | - | 0x090 | 0x094 | 0x920 | 29 |",
    "| 11 | 0x6B | 0x028 | 0x0B4 | - | - | - | 0x088 | 0x08C | 0x6F0 | 92 |",
    "| 12 | 0x6A | 0x038 | 0x0BC | - | - | - | 0x098 | 0x09C | 0x870 | 4 |",
    "| 13 | 0x6E | 0x020 | 0x0B0 | 0x160 | - | - | 0x080 | 0x084 | 0x600 | 9 |",
    "| 14 | 0x6B | 0x020 | 0x0B0 | - | - | - | 0x080 | 0x084 | 0x600 | 15 |",
    "| 15 | 0x6A | 0x030 | 0x0B8 | - | - | - | 0x090 | 0x094 | 0x7E0 | 9 |",
    "| 16 | 0x6A | 0x020 | 0x0B0 | - | - | - | 0x080 | 0x084 | 0x600 | 6 |",
};
// Group indexes are numbered differently here, so an index from the tables above names other pads:
// group 11 has 8 pads instead of 92, and the largest group is 16 with 84. Pad configurations start
// at 0x700 rather than 0x600.
constexpr const char* OtherPublished[] = {
    "| 0 | 0x6E | 0x028 | 0x0D4 | 0x164 | - | - | 0x098 | 0x09C | 0x790 | 25 |",
    "| 1 | 0x6E | 0x038 | 0x0D8 | 0x168 | 0x1A8 | 0x1E8 | 0x0A0 | 0x0A4 | 0x920 | 26 |",
    "| 2 | 0x6D | 0x020 | 0x0D0 | 0x160 | 0x1A0 | 0x1E0 | 0x090 | 0x094 | 0x700 | 24 |",
    "| 3 | 0x6D | 0x02C | 0x0D4 | 0x164 | 0x1A4 | 0x1E4 | 0x098 | 0x09C | 0x880 | 18 |",
    "| 4 | 0x6B | 0x020 | 0x0D0 | 0x160 | 0x1A0 | 0x1E0 | 0x090 | 0x094 | 0x700 | 13 |",
    "| 5 | 0x6B | 0x028 | 0x0D4 | 0x164 | - | - | 0x098 | 0x09C | 0x7D0 | 24 |",
    "| 6 | 0x6D | 0x040 | 0x0E0 | 0x170 | - | - | 0x0B0 | 0x0B4 | 0xAA0 | 16 |",
    "| 7 | 0x6A | 0x020 | 0x0D0 | 0x160 | - | - | 0x090 | 0x094 | 0x700 | 24 |",
    "| 8 | 0x69 | 0x020 | 0x0D0 | 0x160 | 0x1A0 | 0x1E0 | 0x090 | 0x094 | 0x700 | 18 |",
    "| 9 | 0x6A | 0x034 | 0x0D8 | 0x168 | - | - | 0x0A0 | 0x0A4 | 0x940 | 10 |",
    "| 10 | 0x6A | 0x02C | 0x0D4 | 0x164 | - | - | 0x098 | 0x09C | 0x880 | 12 |",
    "| 11 | 0x6D | 0x038 | 0x0D8 | 0x168 | - | - | 0x0A0 | 0x0A4 | 0x9A0 | 8 |",
    "| 12 | 0x6D | 0x03C | 0x0DC | 0x16C | - | - | 0x0A8 | 0x0AC | 0xA20 | 8 |",
    "| 13 | 0x6C | 0x020 | 0x0D0 | 0x160 | - | - | 0x090 | 0x094 | 0x700 | 17 |",
    "| 14 | 0x6D | 0x048 | 0x0E4 | 0x174 | - | - | 0x0B8 | 0x0BC | 0xBA0 | 29 |",
    "| 15 | 0x6E | 0x048 | 0x0DC | - | - | - | 0x0A8 | 0x0AC | 0xAC0 | 8 |",
    "| 16 | 0x6B | 0x034 | 0x0D8 | - | - | - | 0x0A0 | 0x0A4 | 0x950 | 84 |",
    "| 17 | 0x6E | 0x020 | 0x0D0 | - | - | - | 0x090 | 0x094 | 0x700 | 9 |",
    "| 18 | 0x69 | 0x02C | 0x0D4 | - | - | - | 0x098 | 0x09C | 0x820 | 10 |",
    "| 19 | 0x69 | 0x034 | 0x0D8 | - | - | - | 0x0A0 | 0x0A4 | 0x8B0 | 14 |",
};

// Turns one table row into numbers in column order, so that a whole row can be compared in one
// step.
std::vector<uint32_t> Columns(const std::string& row) {
  std::vector<uint32_t> values;
  std::istringstream in(row);
  std::string cell;
  while (std::getline(in, cell, '|')) {
    const size_t first = cell.find_first_not_of(' ');
    // The text before the leading bar is an empty cell and must not become a value, or every
    // column would shift by one.
    if (first == std::string::npos) continue;
    const std::string text = cell.substr(first, cell.find_last_not_of(' ') - first + 1);
    // A dash becomes 0xFFFF, the value GpioGroupInfo must hold for a register the group does not
    // have. Base 0 lets stoul take both the hexadecimal offsets and the decimal index and pad
    // count; a decimal written with a leading zero would be read as octal.
    values.push_back(text == "-" ? 0xFFFF : static_cast<uint32_t>(std::stoul(text, nullptr, 0)));
  }
  return values;
}

// Both array lengths are deduced from the arguments, so a row added on one side only shows up as a
// count mismatch.
template <size_t N, size_t M>
void ExpectTable(const GpioGroupInfo (&table)[N], const char* const (&published)[M]) {
  // Has to come before the loop, which indexes both arrays up to N. A failure leaves only this
  // function, so the caller still checks its remaining tables.
  ASSERT_EQ(N, M);
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(published[i]);
    const GpioGroupInfo& g = table[i];
    const std::vector<uint32_t> expected = Columns(published[i]);
    // The order must be that of the text columns. The loop index stands first, which also checks
    // that each row sits at the position its first column names.
    const std::vector<uint32_t> actual = {static_cast<uint32_t>(i), g.Port, g.OwnOffset, g.HostOwnOffset,
                                          g.GpeEnOffset, g.SmiEnOffset, g.NmiEnOffset, g.CfgLockOffset,
                                          g.TxLockOffset, g.PadCfgOffset, g.PadCount};
    EXPECT_EQ(actual, expected);
  }
}

TEST(GpioGroupTables, EveryRowMatchesThePublishedTables) {
  ExpectTable(gpio_tables::Family4D80, Family4D80Published);
  ExpectTable(gpio_tables::Series3, Series3Published);
  ExpectTable(gpio_tables::Other, OtherPublished);
}

// What one device ID must select. The last group value is the chipset code shifted left by 8 plus
// the last index: 18 groups under code 7 give 0x0711, 20 under code 5 give 0x0513. Unlock entries
// are counted per 32-pad register, so 18 groups of which one has 92 pads need 17 + 3 = 20.
struct TableCase {
  uint16_t deviceId;
  uint32_t groups;
  uint32_t lastGroupValue;
  uint32_t unlockEntries;
  uint32_t group11Pads;  // tells the tables apart where the counts alone would not
};

TEST(GpioGroupTables, DeviceIdChoosesTheTable) {
  const TableCase cases[] = {
      {gpio_test::DeviceIdFamily4D80, 18, 0x0711, 20, 92},
      {0x4D80, 18, 0x0711, 20, 92},
      {gpio_test::DeviceIdFamily3880, 17, 0x0710, 19, 92},
      {gpio_test::DeviceIdOther, 20, 0x0513, 22, 8},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.deviceId);
    GpioPlatform gpio(c.deviceId);
    EXPECT_EQ(GpioGroupTable().Count, c.groups);
    EXPECT_EQ(LastGroupValue(), c.lastGroupValue);
    EXPECT_EQ(UnlockEntryTotal(), c.unlockEntries);
    // Keeps the chipset code of the selected table and replaces the index with 11, giving 0x070B
    // or 0x050B.
    EXPECT_EQ(PadsInGroup((LastGroupValue() & 0xF00) | 11), c.group11Pads);
    EXPECT_EQ(PadsInGroup(c.groups), 0u);  // one past the last row
  }
}

// A pad number holds the chipset code in bits 24-31, the group index in bits 16-23 and the pad
// within the group in the low 16 bits: 0x070B005B is code 7, group 11, pad 91.
struct PadCase {
  uint32_t pad;
  bool valid;
};

// The odd-looking values catch checks that look at too few bits. 0x0F000000 has the same low three
// bits as code 7, and pad 0x114 has the low byte 0x14, which alone would be the valid pad 20.
TEST(GpioGroups, PadValidity) {
  GpioPlatform gpio;  // table A, chipset code 7
  const PadCase cases[] = {
      {0x07000000, true},  {0x07000014, true},   // group 0: pads 0..20
      {0x07000015, false},                       // pad 21 of 21
      {0x070B005B, true},  {0x070B005C, false},  // group 11: pads 0..91
      {0x07110013, true},  {0x07120000, false},  // group 17 is the last of 18
      {0x05000000, false}, {0x00000000, false},  // another chipset code
      {0x0F000000, false},
      {0x071F0000, false},                       // group index 31
      {0x07000114, false},                       // pad number 276
  };
  for (const PadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pad);
    // Comparing with TRUE demands exactly that value for a valid pad; another non-zero result
    // would count as invalid.
    EXPECT_EQ(PadValid(PadRef{c.pad}) == TRUE, c.valid);
  }
}

// The group is the upper half of a pad number, chipset code and index; the register index counts
// blocks of 32 pads within it.
struct GroupCase {
  uint32_t group;
  uint32_t registerIndex;
  bool valid;
};

// A register index is valid while its block holds at least one pad: with 92 pads, index 2 covers
// pads 64 to 91 and index 3 nothing. Group 0x0720 would pass as group 0 if only five index bits
// were looked at.
TEST(GpioGroups, GroupAndRegisterValidity) {
  GpioPlatform gpio;
  const GroupCase cases[] = {
      {0x0700, 0, true},  {0x0700, 1, false},                     // 21 pads: one register
      {0x070B, 0, true},  {0x070B, 1, true}, {0x070B, 2, true},   // 92 pads: three registers
      {0x070B, 3, false},
      {0x0711, 0, true},  {0x0712, 0, false},                     // past the last group
      {0x06FF, 0, false}, {0x0500, 0, false}, {0x0800, 0, false}, // other chipset codes
      {0x0720, 0, false},                                          // low five bits 0
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.group << " r" << c.registerIndex);
    EXPECT_EQ(GroupAndRegisterValid(c.group, c.registerIndex) == TRUE, c.valid);
  }
}

// Pad 0x46 is 70, so it lies in register 70 / 32 = 2 at bit 70 % 32 = 6. The conversion from board
// order swaps the halves: the group moves from the low 16 bits to the top, and the pad from bits
// 16-23 to the bottom.
TEST(GpioGroups, PadRefParts) {
  EXPECT_EQ(PadGroup(PadRef{0x070B0046}), 0x070Bu);
  EXPECT_EQ(PadRegisterIndex(PadRef{0x070B0046}), 2u);
  EXPECT_EQ(PadBit(PadRef{0x070B0046}), 1u << 6);
  // A board table names group 0x0704, pad 5 as 0x00050704.
  EXPECT_EQ(PadRefBits(PadRefFromBoard(BoardPadRef{0x00050704})), 0x07040005u);
  EXPECT_EQ(PadRefBits(PadRefFromBoard(BoardPadRef{0xAB050704})), 0x07040005u);  // bits 24-31 are not part of it
}

// The board-table order and the PCH's order of the same pad read alike as numbers; only the
// explicit conversion turns one into the other, and neither is a plain number.
static_assert(!std::is_convertible_v<BoardPadRef, PadRef> && !std::is_convertible_v<PadRef, BoardPadRef>);
// A bare number must be wrapped by name, so the caller has to say which of the two orders it is
// in.
static_assert(!std::is_convertible_v<uint32_t, PadRef> && !std::is_convertible_v<uint32_t, BoardPadRef>);
static_assert(!std::is_invocable_v<decltype(PadValid), BoardPadRef>);
// The argument list has to follow ConfigurePad's own: is_invocable is also false for a wrong
// number of arguments, and the check would then no longer be about the pad type.
static_assert(!std::is_invocable_v<decltype(ConfigurePad), BoardPadRef, const PadConfig&>);
// The reverse of the two checks above: here it is the PCH order that must be refused.
static_assert(!std::is_invocable_v<decltype(ReadPadLevel), PadRef>);

}  // namespace
