// Whole boots with the board's graphics files: the default logo converted into SaGraphicsBlock,
// GraphicsDataPpi pointing at the graphics data file, and boots without either file.
#include <gtest/gtest.h>

#include "module/pi/boot_mode.h"
#include "platform/board/default_logo.h"
#include "tests/integration/boot_test_support.h"

namespace {

// Assembles a little-endian dword from the captured bytes of the post-memory block, so all four
// bytes at offset must lie inside it. A missing block records a failure and reads as 0.
uint32_t GraphicsField(const platform::BootReport& report, uint32_t offset) {
  const platform::PolicyBlockReport* block = report.policy.FindBlock(PolicyStage::PostMem, "SaGraphicsBlock");
  EXPECT_NE(block, nullptr);
  if (block == nullptr) return 0;
  const uint8_t* p = block->bytes.data() + offset;
  // The top byte is cast before its shift because a promoted int would reach its sign bit at 24.
  // Bytes 10 20 30 40 (hex) give 0x40302010.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The result points into the report, which must outlive it; null means the report lists no PPI of
// that name.
const platform::PpiReport* GraphicsDataPpi(const platform::BootReport& report) {
  for (const auto& ppi : report.ppis)
    if (ppi.name == "GraphicsDataPpi") return &ppi;
  return nullptr;
}

TEST(LogoBoot, TheDefaultBoardConvertsItsLogo) {
  const platform::BootReport report = BootWith({});
  EXPECT_TRUE(report.bootErrors.empty());
  EXPECT_NE(GraphicsField(report, 0x20), 0u) << "logo data";
  EXPECT_EQ(GraphicsField(report, 0x24), platform::DefaultLogoBmp().size());
  EXPECT_NE(GraphicsField(report, 0x28), 0u) << "graphics data file";
  EXPECT_NE(GraphicsField(report, 0x2C), 0u) << "BLT buffer";
  // A BLT pixel takes four bytes, hence width times height times 4.
  EXPECT_EQ(GraphicsField(report, 0x30), platform::DefaultLogoWidth * platform::DefaultLogoHeight * 4);
  EXPECT_EQ(GraphicsField(report, 0x34), platform::DefaultLogoHeight);
  EXPECT_EQ(GraphicsField(report, 0x38), platform::DefaultLogoWidth);
  EXPECT_EQ((GraphicsField(report, 0x1C) >> 11) & 1, 1u) << "the logo option bit";
  EXPECT_NE(GraphicsDataPpi(report), nullptr);
}

TEST(LogoBoot, BootsWithoutTheFilesOrTheLogoOption) {
  struct Case {
    const char* label;
    std::vector<std::string> sets;
    bool logo, data, ppi;
  };
  const Case cases[] = {
      {"no logo file", {"logo=none"}, false, true, true},
      {"no graphics data file", {"graphics-data=none"}, true, false, true},
      {"S3 resume", {"boot-mode=0x11"}, true, false, true},
      {"logo option off", {"Sa[0x42]=0"}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const platform::BootReport report = BootWith(c.sets);
    EXPECT_EQ(GraphicsField(report, 0x2C) != 0, c.logo);
    EXPECT_EQ(GraphicsField(report, 0x38) == platform::DefaultLogoWidth, c.logo);
    // With the logo option off no PPI is expected and the data field goes unchecked, so the data
    // flag of that row has no effect. In the other rows the field must be nonzero exactly when the
    // file is expected to be found.
    if (c.ppi) {
      EXPECT_EQ(GraphicsField(report, 0x28) != 0, c.data);
    }
    EXPECT_EQ(GraphicsDataPpi(report) != nullptr, c.ppi);
  }
}

}  // namespace
