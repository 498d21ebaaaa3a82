// One reading of a variable MTRR pair, which the cache map and `peisim mtrr` both take: what the
// pair matches in the processor's address space, however its registers were written.
#include <gtest/gtest.h>

#include <optional>

#include "platform/report/model/mtrr_registers.h"

namespace {

using platform::DecodeVariableMtrr;
using platform::MtrrRegisterState;
using platform::VariableMtrrCover;

constexpr uint64_t Valid = 0x800;
constexpr uint32_t UC = 0, WB = 6;

TEST(VariableMtrrPair, CoversWhatTheProcessorMatches) {
  const struct {
    const char* what;
    unsigned width;
    MtrrRegisterState::Pair pair;
    std::optional<VariableMtrrCover> cover;  // base, block, holes, type
    uint64_t reach;
  } cases[] = {
      {"2 GiB at 2 GiB in 39 bits", 39, {0x80000000 | UC, 0x7F80000000 | Valid}, {{0x80000000, 0x80000000, 0, UC}}, 0x80000000},
      {"valid bit clear", 39, {0x80000000 | UC, 0x7F80000000}, std::nullopt, 0},
      {"no address bit in the mask: the whole space", 36, {WB, Valid}, {{0, uint64_t{1} << 36, 0, WB}}, uint64_t{1} << 36},
      {"mask bits above the width are not address bits", 36, {0x100000 | WB, 0xFFFFFFF00000 | Valid},
       {{0x100000, 0x100000, 0, WB}}, 0x100000},
      {"base bits under the mask do not move the block", 39, {0x7B812000 | UC, 0x7FFF800000 | Valid},
       {{0x7B800000, 0x800000, 0, UC}}, 0x800000},
      {"the type byte as stored, whatever it means", 39, {0x1000 | 0xFF, 0x7FFFFFF000 | Valid},
       {{0x1000, 0x1000, 0, 0xFF}}, 0x1000},
      // Mask bits 12 and 14 clear: 8 KiB blocks at 0x100000 and 0x104000.
      {"a mask with a hole", 36, {0x100000 | UC, 0xFFFFFA000 | Valid}, {{0x100000, 0x2000, 0x4000, UC}}, 0x6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<VariableMtrrCover> cover = DecodeVariableMtrr(c.pair, c.width);
    ASSERT_EQ(cover.has_value(), c.cover.has_value());
    if (!cover) continue;
    EXPECT_EQ(cover->base, c.cover->base);
    EXPECT_EQ(cover->block, c.cover->block);
    EXPECT_EQ(cover->holes, c.cover->holes);
    EXPECT_EQ(cover->type, c.cover->type);
    EXPECT_EQ(cover->Reach(), c.reach);
  }
}

}  // namespace
