// An MTRR image for people: the registers as stored beside what they mean, for images the
// module's requests never make as well (a VCNT beyond the MSR block, a mask with holes).
#include <gtest/gtest.h>

#include "platform/report/text/mtrr_image_text.h"

namespace {

using platform::MtrrImageReport;

// A 36-bit processor reporting 40 pairs, of which the MSR block holds 32; pair 0 is 8 KiB blocks
// at 0x100000 and 0x104000, pair 1 is cleared, pair 2 has its valid bit clear.
MtrrImageReport Report() {
  MtrrImageReport report;
  report.requests = {{0x100000, 0x1000, 0, EFI_SUCCESS, 0x690}, {0xC0800, 0x800, 5, EFI_UNSUPPORTED, 0}};
  report.registers.width = 36;
  report.registers.capability = 0x100 | 40;
  report.registers.defaultType = 0x806;
  report.registers.fixed[2] = 0x0000000000000001;
  report.registers.variable.resize(32);
  report.registers.variable[0] = {0x100000, 0xFFFFFA800};
  report.registers.variable[2] = {0x200000 | 6, 0xFFFE00000};
  return report;
}

TEST(MtrrImageText, ShowsEachRegisterBesideWhatItMeans) {
  const std::string text = platform::MtrrImageToText(Report());
  const char* expected[] = {
      "requests:\n"
      "  [0x100000, +0x1000) UC                   Success (calculation scratch 1680 bytes)\n"
      "  [0xC0800, +0x800) WP                     Unsupported\n"
      "fixed MTRRs:\n"
      "  MSR 0x250  [0x00000, 0x80000)  0x0000000000000000\n",
      "  MSR 0x259  [0xA0000, 0xC0000)  0x0000000000000001\n",
      "  MSR 0x26F  [0xF8000, 0x100000)  0x0000000000000000\n"
      "variable MTRRs (32 pairs, VCNT 40 reported):\n"
      "   0  base 0x0000000000100000  mask 0x0000000FFFFFA800  [0x100000, +0x2000) UC, repeated at every "
      "combination of the mask's holes 0x4000\n"
      "   1  base 0x0000000000000000  mask 0x0000000000000000\n"
      "   2  base 0x0000000000200006  mask 0x0000000FFFE00000\n",
      "  31  base 0x0000000000000000  mask 0x0000000000000000\n"
      "default type: 0x806 (WB, fixed ranges off, MTRRs on)\n"
      "memory map:\n"
      "  [0x0, 0x100000) WB\n"
      "  [0x100000, 0x102000) UC\n"
      "  [0x102000, 0x104000) WB\n"
      "  [0x104000, 0x106000) UC\n"
      "  [0x106000, 0x1000000000) WB\n",
  };
  for (const char* part : expected) EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
}

}  // namespace
