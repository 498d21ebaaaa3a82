// ProgramFixedRange: which register a span below 1 MiB lands in, which type bytes it replaces,
// and the unit rules that make a span inexpressible.
#include <gtest/gtest.h>

#include <ostream>

#include "module/cache/fixed_range.h"

namespace {

struct FixedCase {
  const char* name;
  uint32_t type;
  uint64_t base, length;
  UINTN lastIndexIn;
  EFI_STATUS status;
  UINTN row = 0;
  uint64_t clear = 0, bits = 0, baseAfter = 0, lengthAfter = 0;
  friend void PrintTo(const FixedCase& c, std::ostream* out) { *out << c.name; }
};

class FixedRange : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedRange, GivesRowMasksAndRest) {
  const FixedCase& c = GetParam();
  uint64_t base = c.base, length = c.length, clear = 0x1234, bits = 0x5678;
  UINTN last = c.lastIndexIn;
  ASSERT_EQ(ProgramFixedRange(c.type, &base, &length, &last, &clear, &bits), c.status);
  if (EFI_ERROR(c.status)) {
    // Nothing the caller accumulates from is touched.
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(last, c.lastIndexIn);
    return;
  }
  EXPECT_EQ(last, c.row);
  EXPECT_EQ(clear, c.clear);
  EXPECT_EQ(bits, c.bits);
  EXPECT_EQ(base, c.baseAfter);
  EXPECT_EQ(length, c.lengthAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, FixedRange,
    ::testing::Values(
        FixedCase{"InsideOneRegister", 5, 0xC1000, 0x2000, NoFixedRow, EFI_SUCCESS, 3, 0xFFFF00, 0x50500, 0xC3000, 0},
        // The last unit of the 16 KiB register, then the rest continues in the next register.
        FixedCase{"TailOfARegister", 0, 0x9C000, 0x8000, NoFixedRow, EFI_SUCCESS, 1, 0xFF00000000000000, 0, 0xA0000,
                  0x4000},
        FixedCase{"ContinuesAfterLastIndex", 0, 0xA0000, 0x4000, 1, EFI_SUCCESS, 2, 0xFF, 0, 0xA4000, 0},
        FixedCase{"WholeRegisterAndMore", 6, 0, 0xA0000, NoFixedRow, EFI_SUCCESS, 0, ~0ull, 0x0606060606060606,
                  0x80000, 0x20000},
        FixedCase{"WriteBackInTheMiddle", 6, 0xF2000, 0x1000, NoFixedRow, EFI_SUCCESS, 9, 0xFF0000, 0x060000, 0xF3000,
                  0},
        FixedCase{"BaseOffAUnit", 5, 0xC0800, 0x800, NoFixedRow, EFI_UNSUPPORTED},
        FixedCase{"LengthOffAUnit", 5, 0x80000, 0x1000, NoFixedRow, EFI_UNSUPPORTED},
        FixedCase{"AboveTheFixedRanges", 5, 0x100000, 0x1000, NoFixedRow, EFI_UNSUPPORTED},
        // Rows before last index + 1 are not searched again.
        FixedCase{"RowBeforeLastIndex", 5, 0xC0000, 0x1000, 5, EFI_UNSUPPORTED}),
    [](const ::testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

}  // namespace
