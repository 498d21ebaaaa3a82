// The row interpreter on plain buffers: every target form, conversion and condition, repeats with
// strides and limits, the entry-major group, and the rows it must not run (missing block, missing
// source, a write past the block's recorded size).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/policy/byte_fields.h"
#include "module/policy/policy_rows.h"

namespace {

// Rows name blocks by catalogue place; the fixture's block stands in the place of TestBlock, and
// nothing stands in the place of OtherBlock.
constexpr ConfigBlockId TestBlock = CpuFeatureBlockId;
// Used where a row must find no block. Its entry in the block table stays null.
constexpr ConfigBlockId OtherBlock = MeOptionBlockId;

constexpr uint16_t BlockSize = 0x60;
// Binary 10100101 has both set and clear bits and is not zero, so wrongly set, cleared or zeroed
// bits all show.
constexpr uint8_t BlockFill = 0xA5;

// One block in host memory with its header and a visible fill, plus a Setup and a CpuSetup buffer.
class RowFixture {
 public:
  // Variable bytes that a test does not store read as 0, and some cases rely on that for their
  // conditions.
  RowFixture() : block_(BlockSize, BlockFill), setup_(SetupSize, 0), cpu_(CpuSetupSize, 0) {
    // The word at offset 2 is the recorded size that the interpreter checks writes against. It
    // starts out equal to the real buffer size.
    WriteU16(&block_[2], BlockSize);
    std::memcpy(&block_[8], CatalogueEntry(TestBlock).Guid, sizeof(EFI_GUID));
  }

  // Copies without a range check, so the offset plus the number of bytes must stay within
  // CpuSetupSize.
  void SetCpu(uint32_t offset, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), cpu_.begin() + offset);
  }
  void SetSetup(uint32_t offset, uint8_t value) { setup_[offset] = value; }
  // Replaces the whole list, and with it the count that Apply passes on, so a context index valid
  // before can be out of range afterwards.
  void SetContext(std::vector<uint32_t> context) { context_ = std::move(context); }

  // Builds a fresh scope on each call, so the buffers are the only state that carries over between
  // calls. The entries argument counts only when forEach is set.
  void Apply(const PolicyRow* rows, UINTN count, bool forEach = false, UINTN entries = 0) {
    // Zero-initialised, so every block except TestBlock is missing to the rows.
    ConfigBlock* blocks[ConfigBlockIdCount] = {};
    blocks[TestBlock] = reinterpret_cast<ConfigBlock*>(block_.data());
    // The inputs start out empty. Only Setup and CpuSetup get buffers below, which leaves the
    // other variables missing for the skip case that reads Pch.
    PolicyRowScope scope{blocks, {}};
    scope.Inputs.Variables[static_cast<UINTN>(PolicyVariable::Setup)] = setup_.data();
    scope.Inputs.Variables[static_cast<UINTN>(PolicyVariable::Cpu)] = cpu_.data();
    scope.Inputs.Context = context_.data();
    scope.Inputs.ContextCount = context_.size();
    if (forEach) {
      ApplyPolicyRowsForEach(rows, count, entries, scope);
    } else {
      ApplyPolicyRows(rows, count, scope);
    }
  }

  // Gives write access to the header too, which the bounds test uses to shorten the recorded size.
  uint8_t* Block() { return block_.data(); }
  uint32_t Dword(UINTN offset) const { return ReadU32(&block_[offset]); }
  uint16_t Word(UINTN offset) const { return ReadU16(&block_[offset]); }
  uint8_t Byte(UINTN offset) const { return block_[offset]; }

 private:
  std::vector<uint8_t> block_;
  std::vector<uint8_t> setup_;
  std::vector<uint8_t> cpu_;
  // Default context for the single-row cases: index 1 gives 0x22 and index 9 does not exist.
  std::vector<uint32_t> context_{0x11, 0x22, 0x33};
};

// One row, the CpuSetup bytes it reads at 0x10, and the dword at 0x20 it leaves (the field starts
// as the fill pattern 0xA5A5A5A5, so untouched bits stay visible).
struct SingleRowCase {
  const char* Label;
  PolicyRow Row;
  // May be empty or shorter than what the row reads; the remaining bytes are 0.
  std::vector<uint8_t> CpuAt10;
  uint32_t ExpectedDword20;
};

// GoogleTest finds this by name and prints the label for a failing parameter, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const SingleRowCase& c, std::ostream* os) { *os << c.Label; }

// Expected values follow from the fill byte A5. Setting bit 1 gives A7 and clearing bit 0 gives
// A4. A plain field replaces its bits: the low two bits of 5 are 01, and in bits 4-5 they turn A5
// into 95. An OR only adds: 3 shifted by 3 is 0x18, and A5 | 18 = BD. With the mask ending at bit
// 4, 3 << 4 = 0x30 shrinks to 0x10 and gives B5, while 2 << 4 = 0x20 vanishes entirely.
const SingleRowCase SingleRowCases[] = {
    {"ByteCopy", {TestBlock, AtByte(0x20), Cpu(0x10)}, {0x3C}, 0xA5A5A53C},
    {"ByteKeepsLowEightBits", {TestBlock, AtByte(0x21), CpuW(0x10)}, {0x34, 0x12}, 0xA5A534A5},
    {"WordFromOddOffset", {TestBlock, AtWord(0x20), CpuW(0x11)}, {0x00, 0xCD, 0xAB}, 0xA5A5ABCD},
    {"DwordCopy", {TestBlock, AtDword(0x20), CpuD(0x10)}, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
    {"DwordFromByteIsZeroExtended", {TestBlock, AtDword(0x20), Cpu(0x10)}, {0x80}, 0x00000080},
    {"WordFromByteIsZeroExtended", {TestBlock, AtWord(0x20), Cpu(0x10)}, {0xFF}, 0xA5A500FF},
    {"BitTakesBitZeroOfSource", {TestBlock, AtBit(0x20, 1), Cpu(0x10)}, {0x01}, 0xA5A5A5A7},
    {"BitOfTwoIsZero", {TestBlock, AtBit(0x20, 0), Cpu(0x10)}, {0x02}, 0xA5A5A5A4},
    {"BitThirtyOne", {TestBlock, AtBit(0x20, 31), Cpu(0x10)}, {0x00}, 0x25A5A5A5},
    {"BitRangeTakesLowBits", {TestBlock, AtBits(0x20, 9, 16), CpuW(0x10)}, {0xFF, 0x01}, 0xA5A5FFA5},
    {"BitRangeFieldOfTwo", {TestBlock, AtBits(0x20, 4, 5), Cpu(0x10)}, {0x05}, 0xA5A5A595},
    {"WholeDwordRange", {TestBlock, AtBits(0x20, 0, 31), CpuD(0x10)}, {1, 2, 3, 4}, 0x04030201},
    {"BitOfTheByte", {TestBlock, AtByteBit(0x21, 1), Cpu(0x10)}, {0x01}, 0xA5A5A7A5},
    {"ConstantIsStoredUnchanged", {TestBlock, AtDword(0x20), Constant(0x2746E40C)}, {}, 0x2746E40C},
    // 15 W in milliwatts is 120 eighths of a watt; the division truncates.
    {"MilliwattsToEighthWatts", {TestBlock, AtWord(0x20), EighthWatts(CpuD(0x10))}, {0x98, 0x3A, 0, 0}, 0xA5A50078},
    {"MilliwattsTruncate", {TestBlock, AtWord(0x20), EighthWatts(CpuD(0x10))}, {124, 0, 0, 0}, 0xA5A50000},
    // 10 000 000 mW / 125 = 80 000, which a 16-bit field holds as 0x3880.
    {"MilliwattsQuotientKeptToSixteenBits", {TestBlock, AtWord(0x20), EighthWatts(CpuD(0x10))}, {0x80, 0x96, 0x98, 0x00}, 0xA5A53880},
    {"SignedNegatesWhenFlagIsOne", {TestBlock, AtWord(0x20), SignedBy(CpuW(0x10), Cpu(0x12))}, {100, 0, 1}, 0xA5A5FF9C},
    {"SignedKeepsValueForFlagTwo", {TestBlock, AtWord(0x20), SignedBy(CpuW(0x10), Cpu(0x12))}, {100, 0, 2}, 0xA5A50064},
    {"SignedOfZero", {TestBlock, AtWord(0x20), SignedBy(CpuW(0x10), Cpu(0x12))}, {0, 0, 1}, 0xA5A50000},
    {"LargerTakesContext", {TestBlock, AtByte(0x20), LargerOf(Cpu(0x10), Context(1))}, {0x04}, 0xA5A5A522},
    {"LargerTakesSource", {TestBlock, AtByte(0x20), LargerOf(Cpu(0x10), Context(1))}, {0x30}, 0xA5A5A530},
    {"SmallerHoldsToLimit", {TestBlock, AtByte(0x20), SmallerOf(Cpu(0x10), Constant(40))}, {41}, 0xA5A5A528},
    {"NonZeroAsOne", {TestBlock, AtBit(0x20, 1), NonZeroAsOne(Cpu(0x10))}, {0x02}, 0xA5A5A5A7},
    {"ZeroAsZero", {TestBlock, AtBit(0x20, 0), NonZeroAsOne(Cpu(0x10))}, {0x00}, 0xA5A5A5A4},
    // OR of a shifted value, kept to the mask's top bit: set bits stay, a value above 1 spills up.
    {"OrKeepsSetBits", {TestBlock, OrInto(0x20, 1), Cpu(0x10)}, {0x01}, 0xA5A5A5A7},
    {"OrOfZeroChangesNothing", {TestBlock, OrInto(0x20, 3), Cpu(0x10)}, {0x00}, 0xA5A5A5A5},
    {"OrSpillsAboveTheShift", {TestBlock, OrInto(0x20, 3), Cpu(0x10)}, {0x03}, 0xA5A5A5BD},
    {"OrHeldToTheMask", {TestBlock, OrInto(0x20, 4, 4), Cpu(0x10)}, {0x03}, 0xA5A5A5B5},
    {"OrPastTheMaskDoesNothing", {TestBlock, OrInto(0x20, 4, 4), Cpu(0x10)}, {0x02}, 0xA5A5A5A5},
    {"CountingStartsAtItsFirstValue", {TestBlock, AtByte(0x20), Counting(7)}, {}, 0xA5A5A507},
    {"EqualToAnotherSource", {TestBlock, AtByte(0x20), Cpu(0x10), When(IsEqual(Cpu(0x11), Cpu(0x12)))}, {7, 3, 3}, 0xA5A5A507},
    {"NotEqualFails", {TestBlock, AtByte(0x20), Cpu(0x10), When(IsNotEqual(Cpu(0x11), 3))}, {7, 3}, 0xA5A5A5A5},
    // Conditions.
    {"OnlyHolds", {TestBlock, AtByte(0x20), Cpu(0x10), When(IsNotZero(Cpu(0x11)))}, {7, 1}, 0xA5A5A507},
    {"OnlyFails", {TestBlock, AtByte(0x20), Cpu(0x10), When(IsNotZero(Cpu(0x11)))}, {7, 0}, 0xA5A5A5A5},
    {"BothNeedsBoth", {TestBlock, AtByte(0x20), Cpu(0x10), WhenBoth(IsEqual(Cpu(0x11), 1), IsEqual(Cpu(0x12), 1))}, {7, 1, 0}, 0xA5A5A5A5},
    {"BothHold", {TestBlock, AtByte(0x20), Cpu(0x10), WhenBoth(IsEqual(Cpu(0x11), 1), IsEqual(Cpu(0x12), 1))}, {7, 1, 1}, 0xA5A5A507},
    {"EitherSecond", {TestBlock, AtByte(0x20), Cpu(0x10), WhenEither(IsEqual(Cpu(0x11), 1), IsEqual(Cpu(0x12), 1))}, {7, 0, 1}, 0xA5A5A507},
    {"EitherNone", {TestBlock, AtByte(0x20), Cpu(0x10), WhenEither(IsEqual(Cpu(0x11), 1), IsEqual(Cpu(0x12), 1))}, {7, 0, 2}, 0xA5A5A5A5},
    {"NeitherHolds", {TestBlock, AtByte(0x20), Cpu(0x10), WhenNeither(IsEqual(Cpu(0x11), 1), IsEqual(Cpu(0x12), 1))}, {7, 0, 2}, 0xA5A5A507},
    {"NeitherFails", {TestBlock, AtByte(0x20), Cpu(0x10), WhenNeither(IsEqual(Cpu(0x11), 1), IsEqual(Cpu(0x12), 1))}, {7, 1, 2}, 0xA5A5A5A5},
    {"AtLeastEqual", {TestBlock, AtByte(0x20), Cpu(0x10), When(IsAtLeast(Cpu(0x10), Context(0)))}, {0x11}, 0xA5A5A511},
    {"AtLeastBelow", {TestBlock, AtByte(0x20), Cpu(0x10), When(IsAtLeast(Cpu(0x10), Context(0)))}, {0x10}, 0xA5A5A5A5},
    {"AboveIsStrict", {TestBlock, AtByte(0x20), Cpu(0x10), When(IsAbove(Cpu(0x10), 16))}, {16}, 0xA5A5A5A5},
    // Rows that must not run.
    {"OtherBlockIsSkipped", {OtherBlock, AtByte(0x20), Cpu(0x10)}, {0x3C}, 0xA5A5A5A5},
    {"MissingVariableIsSkipped", {TestBlock, AtByte(0x20), Pch(0x10)}, {0x3C}, 0xA5A5A5A5},
    {"MissingContextIsSkipped", {TestBlock, AtByte(0x20), Context(9)}, {}, 0xA5A5A5A5},
};

class PolicyRowCases : public testing::TestWithParam<SingleRowCase> {};

TEST_P(PolicyRowCases, WritesExactlyTheField) {
  const SingleRowCase& c = GetParam();
  RowFixture fixture;
  // Stored one byte at a time because SetCpu takes an initializer list, which cannot be built from
  // a vector at run time.
  for (size_t i = 0; i < c.CpuAt10.size(); ++i) fixture.SetCpu(0x10 + static_cast<uint32_t>(i), {c.CpuAt10[i]});
  fixture.Apply(&c.Row, 1);
  EXPECT_EQ(fixture.Dword(0x20), c.ExpectedDword20);
  // Nothing else in the block moves.
  for (UINTN offset = 0x1C; offset < BlockSize; ++offset) {
    // The scan starts beyond the size and GUID that the fixture wrote, since those are not fill.
    // The four bytes left out here were compared as a dword above.
    if (offset >= 0x20 && offset < 0x24) continue;
    EXPECT_EQ(fixture.Byte(offset), BlockFill) << "offset 0x" << std::hex << offset;
  }
}

// The label becomes part of the test name, so each must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, PolicyRowCases, testing::ValuesIn(SingleRowCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(PolicyRowRepeat, AdvancesSourceAndTargetByTheirStrides) {
  RowFixture fixture;
  // Three 16-bit power values 10 bytes apart in Setup, stored 8 bytes apart in the block.
  fixture.SetCpu(0x5B, {0x98, 0x3A, 0, 0});  // 15000
  // Each source lies one stride further: 0x5B, then 0x65, then 0x6F.
  fixture.SetCpu(0x65, {0x10, 0x27, 0, 0});  // 10000
  fixture.SetCpu(0x6F, {0xE8, 0x03, 0, 0});  // 1000
  // Index i reads the dword at 0x5B + 10 * i and writes the word at 0x30 + 8 * i. Division by 125
  // turns 15000, 10000 and 1000 into 120, 80 and 8. The empty braces mean no condition.
  const PolicyRow rows[] = {{TestBlock, AtWord(0x30, 8), EighthWatts(CpuD(0x5B, 10)), {}, Times(3)}};
  fixture.Apply(rows, 1);
  EXPECT_EQ(fixture.Word(0x30), 120);
  EXPECT_EQ(fixture.Word(0x38), 80);
  EXPECT_EQ(fixture.Word(0x40), 8);
  EXPECT_EQ(fixture.Word(0x48), 0xA5A5) << "only three repeats";
}

TEST(PolicyRowRepeat, CountFromSetupIsHeldToTheArrayLength) {
  // The repeat count is itself read from a variable byte, at 0x80, and capped at 4. The cap keeps
  // an oversized count from writing past the array in the block.
  const PolicyRow rows[] = {{TestBlock, AtByte(0x20, 1), Cpu(0x81, 1), {}, UpTo(Cpu(0x80), 4)}};
  // Pairs of stored count and bytes expected: none, below the cap, exactly at it, and far above
  // it.
  for (const auto& [count, written] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{4, 4}, std::pair{200, 4}}) {
    SCOPED_TRACE(count);
    // A new fixture for each count, or bytes written for one count would still be there for the
    // next.
    RowFixture fixture;
    // The source holds six values, two more than the cap allows, so a fifth or sixth repeat would
    // leave 5 or 6 in the block instead of fill.
    fixture.SetCpu(0x80, {static_cast<uint8_t>(count), 1, 2, 3, 4, 5, 6});
    fixture.Apply(rows, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fixture.Byte(0x20 + i), i < written ? i + 1 : BlockFill) << i;
  }
}

TEST(PolicyRowRepeat, ConditionIsTestedPerIndex) {
  RowFixture fixture;
  fixture.SetContext({0x10});
  // Against the threshold 0x10 the four indexes give fail, equal, above and fail.
  fixture.SetCpu(0xD6, {0x0F, 0x10, 0x20, 0x01});
  // The condition's source has a stride of its own. Without it each index would test the first
  // byte, 0x0F, and nothing would be written.
  const PolicyRow rows[] = {
      {TestBlock, AtByte(0x20, 1), Cpu(0xD6, 1), When(IsAtLeast(Cpu(0xD6, 1), Context(0))), Times(4)}};
  fixture.Apply(rows, 1);
  // A failed index skips its own byte and does not end the repeat: bytes 0x21 and 0x22 are written
  // after 0x20 was passed over.
  EXPECT_EQ(fixture.Dword(0x20), 0xA52010A5u);
}

// A value that counts with the index: an entry's own number, or the one entry a Setup byte picks.
TEST(PolicyRowRepeat, CountingAdvancesWithTheIndex) {
  RowFixture fixture;
  fixture.SetCpu(0x10, {2});
  // Counting(5, 2) yields 5, 7 and 9. In the second row Counting(1) yields 1, 2 and 3 while
  // Cpu(0x10) has no stride and stays 2, so the two agree at index 1 only and byte 0x29 is
  // written.
  const PolicyRow rows[] = {
      {TestBlock, AtByte(0x20, 1), Counting(5, 2), {}, Times(3)},
      {TestBlock, AtByte(0x28, 1), Constant(0xEE), When(IsEqual(Cpu(0x10), Counting(1))), Times(3)},
  };
  fixture.Apply(rows, 2);
  EXPECT_EQ(fixture.Dword(0x20), 0xA5090705u);
  EXPECT_EQ(fixture.Dword(0x28), 0xA5A5EEA5u) << "only index 1 (Cpu[0x10] = 2) is picked";
}

TEST(PolicyRowGroup, RunsEntryMajorWithTheEntryAsIndex) {
  RowFixture fixture;
  // The byte after these, at 0x13, stays 0. The third row reads one byte ahead of the second, so
  // it sees 2, 3 and 0 and skips the last entry.
  fixture.SetCpu(0x10, {1, 2, 3});
  // Both rows write the same byte of an entry; entry-major order lets the second win in every
  // entry, and the entry index strides both the target and the source.
  const PolicyRow group[] = {
      {TestBlock, AtByte(0x20, 4), Constant(0xEE)},
      {TestBlock, AtByte(0x20, 4), Cpu(0x10, 1)},
      {TestBlock, AtByte(0x21, 4), Constant(0x77), When(IsNotZero(Cpu(0x11, 1)))},
  };
  // Three rows over three entries. The group supplies the index, so the rows carry no repeat of
  // their own.
  fixture.Apply(group, 3, true, 3);
  EXPECT_EQ(fixture.Byte(0x20), 1);
  EXPECT_EQ(fixture.Byte(0x24), 2);
  EXPECT_EQ(fixture.Byte(0x28), 3);
  EXPECT_EQ(fixture.Byte(0x21), 0x77);
  EXPECT_EQ(fixture.Byte(0x25), 0x77);
  EXPECT_EQ(fixture.Byte(0x29), BlockFill) << "Cpu[0x13] is 0";
  EXPECT_EQ(fixture.Byte(0x2C), BlockFill) << "only three entries";
}

TEST(PolicyRowOrder, LaterRowWinsTheSameBits) {
  RowFixture fixture;
  // The first row sets bit 1, turning the low nibble from 5 to 7. The second then writes 0 over
  // bits 0-3. In the opposite order bit 1 would survive.
  fixture.SetCpu(0x10, {1, 0});
  const PolicyRow rows[] = {
      {TestBlock, AtBit(0x20, 1), Cpu(0x10)},
      {TestBlock, AtBits(0x20, 0, 3), Cpu(0x11)},
  };
  fixture.Apply(rows, 2);
  EXPECT_EQ(fixture.Dword(0x20) & 0xF, 0u);
}

TEST(PolicyRowBounds, WriteReachingPastTheRecordedSizeIsDropped) {
  RowFixture fixture;
  // Only the recorded size shrinks, the buffer does not, so the dword can still be read back
  // afterwards.
  WriteU16(fixture.Block() + 2, 0x22);  // the block claims to end inside dword 0x20
  const PolicyRow rows[] = {
      {TestBlock, AtDword(0x20), Constant(0)},
      {TestBlock, AtByte(0x21), Constant(0x42)},
  };
  fixture.Apply(rows, 2);
  // The dword would end at 0x24, beyond 0x22, and is dropped whole, not cut to the two bytes that
  // fit. The byte at 0x21 ends exactly at 0x22 and is written.
  EXPECT_EQ(fixture.Dword(0x20), 0xA5A542A5u);
}

// The compile-time check that guards every table.
constexpr PolicyRow GoodRows[] = {{TestBlock, AtWord(0x20), CpuW(CpuSetupSize - 2)}};
constexpr PolicyRow PastTheBuffer[] = {{TestBlock, AtWord(0x20), CpuW(CpuSetupSize - 1)}};
constexpr PolicyRow RepeatPastTheBuffer[] = {{TestBlock, AtByte(0x20, 1), Cpu(CpuSetupSize - 2, 1), {}, Times(3)}};
constexpr PolicyRow UndeclaredVariable[] = {{TestBlock, AtByte(0x20), Pch(0)}};
constexpr PolicyRow BadBitRange[] = {{TestBlock, AtBits(0x20, 5, 4), Cpu(0)}};
constexpr PolicyRow ByteBitTooHigh[] = {{TestBlock, AtByteBit(0x20, 8), Cpu(0)}};
constexpr PolicyRow ContextTooFar[] = {{TestBlock, AtByte(0x20), Context(3)}};
constexpr PolicyRow BlockOutsideCatalogue[] = {{ConfigBlockIdCount, AtByte(0x20), Cpu(0)}};
static_assert(PolicyRowsWellFormed(GoodRows, VariableMask(PolicyVariable::Cpu)));
static_assert(!PolicyRowsWellFormed(PastTheBuffer, VariableMask(PolicyVariable::Cpu)));
static_assert(!PolicyRowsWellFormed(RepeatPastTheBuffer, VariableMask(PolicyVariable::Cpu)));
static_assert(!PolicyRowsWellFormed(UndeclaredVariable, VariableMask(PolicyVariable::Cpu)));
static_assert(!PolicyRowsWellFormed(BadBitRange, VariableMask(PolicyVariable::Cpu)));
static_assert(!PolicyRowsWellFormed(ByteBitTooHigh, VariableMask(PolicyVariable::Cpu)));
static_assert(!PolicyRowsWellFormed(ContextTooFar, VariableMask(PolicyVariable::Cpu), 3));
static_assert(!PolicyRowsWellFormed(BlockOutsideCatalogue, VariableMask(PolicyVariable::Cpu)));
static_assert(PolicyRowEnd(RepeatPastTheBuffer[0]) == 0x23);
// Eight 44-byte entries reading Setup arrays of 24 bytes: the last entry must stay in the buffer.
// Entries of this size live in the root-port block, the only block large enough for eight.
constexpr PolicyRow EntryRows[] = {{PchRootPortBlockId, AtByte(0x3F, 0x2C), Cpu(CpuSetupSize - 8, 1)}};
constexpr PolicyRow RepeatedEntryRows[] = {{PchRootPortBlockId, AtByte(0x3F, 0x2C), Cpu(0, 1), {}, Times(2)}};
static_assert(PolicyRowsWellFormedForEach(EntryRows, 8, VariableMask(PolicyVariable::Cpu)));
static_assert(!PolicyRowsWellFormedForEach(EntryRows, 9, VariableMask(PolicyVariable::Cpu)));
static_assert(!PolicyRowsWellFormedForEach(RepeatedEntryRows, 8, VariableMask(PolicyVariable::Cpu)),
              "a row of an entry group repeats through the group, not on its own");
static_assert(PolicyRowEnd(EntryRows[0], 8) == 0x3F + 7 * 0x2C + 1);
static_assert(PolicyRowEnd(GoodRows[0], 4) == 0x22, "a word row without stride ends where it starts + 2");

// A field outside its block as the catalogue sizes it fails the build too: past the end, at any
// repeat index or entry, and inside the header that chains the table.
constexpr UINTN TestBlockSize = CatalogueEntry(TestBlock).Size;
constexpr PolicyRow LastDword[] = {{TestBlock, AtDword(TestBlockSize - 4), Constant(1)}};
constexpr PolicyRow PastTheBlock[] = {{TestBlock, AtDword(TestBlockSize - 3), Constant(1)}};
constexpr PolicyRow RepeatPastTheBlock[] = {{TestBlock, AtByte(TestBlockSize - 2, 1), Constant(1), {}, Times(3)}};
constexpr PolicyRow IntoTheHeader[] = {{TestBlock, AtWord(0x1A), Constant(1)}};
constexpr PolicyRow EntriesPastTheBlock[] = {{TestBlock, AtByte(0x3F, 0x2C), Constant(1)}};
static_assert(PolicyRowsWellFormed(LastDword, 0));
static_assert(!PolicyRowsWellFormed(PastTheBlock, 0));
static_assert(!PolicyRowsWellFormed(RepeatPastTheBlock, 0));
static_assert(!PolicyRowsWellFormed(IntoTheHeader, 0));
static_assert(!PolicyRowsWellFormedForEach(EntriesPastTheBlock, 2, 0));

}  // namespace
