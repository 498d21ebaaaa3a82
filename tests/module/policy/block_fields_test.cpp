// The one field API on a block in host memory: a write lands exactly in its field, and a field that
// does not lie inside the block's data as its header records it (past the end, across the end,
// inside the header, or at an offset whose end wraps around) is refused with the block unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/policy/block_fields.h"
#include "module/policy/byte_fields.h"

namespace {

constexpr uint16_t RecordedSize = 0x30;
constexpr uint8_t Fill = 0xA5;

// A block whose buffer runs past its recorded size, so that a write beyond the record shows.
struct TestBlock {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(RecordedSize + 8, Fill);
  TestBlock() { WriteU16(&bytes[2], RecordedSize); }
  ConfigBlock* Block() { return reinterpret_cast<ConfigBlock*>(bytes.data()); }
  std::vector<uint8_t> Untouched() const {
    TestBlock fresh;
    return fresh.bytes;
  }
};

struct WriteCase {
  const char* Label;
  BlockField Field;
  uint32_t Mask;
  uint32_t Value;
  EFI_STATUS Expected;
  std::vector<uint8_t> Written;  // the field's bytes afterwards, from Field.Offset; empty when refused
};

const WriteCase WriteCases[] = {
    {"ByteInside", ByteField(0x1C), 0xFFFFFFFF, 0x1234, EFI_SUCCESS, {0x34}},
    {"WordAnyAlignment", WordField(0x21), 0xFFFFFFFF, 0xBEEF, EFI_SUCCESS, {0xEF, 0xBE}},
    {"DwordEndingAtTheSize", DwordField(RecordedSize - 4), 0xFFFFFFFF, 0x01020304, EFI_SUCCESS, {4, 3, 2, 1}},
    {"MaskKeepsOtherBits", DwordField(0x20), 0x00000FF0, 0x00000120, EFI_SUCCESS, {0x25, 0xA1, 0xA5, 0xA5}},
    {"ByteMaskHeldToTheByte", ByteField(0x20), 0x0000FF0F, 0xFFFF0000, EFI_SUCCESS, {0xA0}},
    {"DwordAcrossTheEnd", DwordField(RecordedSize - 3), 0xFFFFFFFF, 0, EFI_BAD_BUFFER_SIZE, {}},
    {"BytePastTheEnd", ByteField(RecordedSize), 0xFFFFFFFF, 0, EFI_BAD_BUFFER_SIZE, {}},
    {"IntoTheHeader", WordField(0x1B), 0xFFFFFFFF, 0, EFI_BAD_BUFFER_SIZE, {}},
    {"TheSizeField", WordField(2), 0xFFFFFFFF, 0, EFI_BAD_BUFFER_SIZE, {}},
    {"OffsetThatWraps", DwordField(~UINTN{0} - 1), 0xFFFFFFFF, 0, EFI_BAD_BUFFER_SIZE, {}},
    {"NotAValueWidth", {0x20, 3}, 0xFFFFFFFF, 0, EFI_INVALID_PARAMETER, {}},
};

class BlockFieldWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(BlockFieldWrites, WriteExactlyTheFieldOrNothing) {
  const WriteCase& c = GetParam();
  TestBlock block;
  EXPECT_EQ(WriteBlockField(block.Block(), c.Field, c.Mask, c.Value), c.Expected);
  std::vector<uint8_t> expected = block.Untouched();
  std::copy(c.Written.begin(), c.Written.end(), expected.begin() + (c.Written.empty() ? 0 : c.Field.Offset));
  EXPECT_EQ(block.bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, BlockFieldWrites, testing::ValuesIn(WriteCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(BlockFields, MissingBlockIsNotFound) {
  uint32_t value = 7;
  EXPECT_EQ(SetBlockField(nullptr, ByteField(0x1C), 1), EFI_NOT_FOUND);
  EXPECT_EQ(WriteBlockBytes(nullptr, ByteField(0x1C), "x"), EFI_NOT_FOUND);
  EXPECT_EQ(ReadBlockField(nullptr, ByteField(0x1C), &value), EFI_NOT_FOUND);
  EXPECT_EQ(value, 0u);
}

TEST(BlockFields, BytesAreCopiedWholeOrNotAtAll) {
  const uint8_t digest[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  TestBlock block;
  EXPECT_EQ(WriteBlockBytes(block.Block(), {RecordedSize - 8, 8}, digest), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(&block.bytes[RecordedSize - 8], digest, 8), 0);

  TestBlock across;
  EXPECT_EQ(WriteBlockBytes(across.Block(), {RecordedSize - 7, 8}, digest), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(across.bytes, across.Untouched()) << "no byte of a field that runs past the block is copied";
}

TEST(BlockFields, ReadsAreHeldToTheBlockAsWritesAre) {
  TestBlock block;
  WriteU32(&block.bytes[0x24], 0x11223344);
  uint32_t value = 0;
  EXPECT_EQ(ReadBlockField(block.Block(), DwordField(0x24), &value), EFI_SUCCESS);
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_EQ(ReadBlockField(block.Block(), WordField(0x25), &value), EFI_SUCCESS);
  EXPECT_EQ(value, 0x2233u);
  EXPECT_EQ(ReadBlockField(block.Block(), DwordField(RecordedSize - 2), &value), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(value, 0u) << "a refused read gives 0, never the bytes past the block";
}

TEST(BlockFields, BitShorthandSetsAndClearsOneBit) {
  TestBlock block;
  EXPECT_EQ(SetBlockBit(block.Block(), DwordField(0x20), 0, false), EFI_SUCCESS);
  EXPECT_EQ(SetBlockBit(block.Block(), DwordField(0x20), 30, true), EFI_SUCCESS);
  EXPECT_EQ(ReadU32(&block.bytes[0x20]), 0xE5A5A5A4u);
}

// Constant fields are checked against the catalogue when the module is built.
static_assert(FieldFitsCatalogue(EcServiceBlockId, 0x50, 4));
static_assert(!FieldFitsCatalogue(EcServiceBlockId, 0x51, 4), "EcServiceBlock is 0x54 bytes");
static_assert(!FieldFitsCatalogue(EcServiceBlockId, 0x1A, 4), "the header is no field");
static_assert(!FieldFitsCatalogue(EcServiceBlockId, ~UINTN{0} - 1, 4), "no sum wraps");
static_assert(!FieldFitsCatalogue(ConfigBlockIdCount, 0x1C, 1));
static_assert(FieldOf(EcServiceBlockId, 0x20, 32).Width == 32);

}  // namespace
