// The logo part of the report: what SaGraphicsBlock's fields say of the conversion, the pixels
// copied only from the PEI core's memory, the JSON and text forms, and the comparison of two boots.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pei/memory_arena.h"
#include "platform/report/capture/logo_capture.h"
#include "platform/report/json/logo_json.h"
#include "platform/report/text/logo_text.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_text.h"

namespace platform {
namespace {

// Builds a policy whose only post-mem block is SaGraphicsBlock, with fields[i] stored as a dword
// at 0x20 + 4 * i. The default size 0x3C ends right after the seventh field (0x38 + 4). Fields
// left out stay zero, so an empty list gives a block that is present but says nothing.
PolicyReport WithGraphicsBlock(std::vector<uint32_t> fields, size_t size = 0x3C) {
  PolicyBlockReport block{"SaGraphicsBlock", {}, std::vector<uint8_t>(size, 0)};
  // A field is copied only when all four of its bytes fit in the block, so a short size never
  // makes memcpy write past the vector.
  for (size_t i = 0; i < fields.size() && 0x20 + 4 * i + 4 <= size; ++i)
    std::memcpy(block.bytes.data() + 0x20 + 4 * i, &fields[i], 4);
  PolicyReport policy;
  policy.post.push_back(block);
  return policy;
}

TEST(LogoReport, TheFieldsTellHowTheConversionEnded) {
  struct Case {
    const char* label;
    std::vector<uint32_t> fields;  // 0x20 logo, 0x24 size, 0x28 data, 0x2C blt, 0x30 size, 0x34 height, 0x38 width
    LogoConversion conversion;
  };
  // A consistent buffer has width * height * 4 bytes, so 2 x 2 needs 16 and the case with 20 is
  // Inconsistent. Without a buffer the other fields decide: 24 with 2 x 3 is DepthRefused, while
  // 24 with no dimensions is OutOfResources.
  const Case cases[] = {
      {"a buffer of width x height", {0x1000, 70, 0x2000, 0x3000, 16, 2, 2}, LogoConversion::Converted},
      {"nothing at all", {0, 0, 0, 0, 0, 0, 0}, LogoConversion::NoLogoFile},
      {"no logo but a data file", {0, 0, 0x2000, 0, 0, 0, 0}, LogoConversion::NoLogoFile},
      {"a logo the headers refuse", {0x1000, 70, 0x2000, 0, 0, 0, 0}, LogoConversion::Refused},
      {"dimensions without a buffer", {0x1000, 70, 0x2000, 0, 24, 2, 3}, LogoConversion::DepthRefused},
      {"a size without a buffer or dimensions", {0x1000, 70, 0x2000, 0, 24, 0, 0}, LogoConversion::OutOfResources},
      {"a buffer of the wrong size", {0x1000, 70, 0x2000, 0x3000, 20, 2, 2}, LogoConversion::Inconsistent},
      {"a buffer without dimensions", {0x1000, 70, 0x2000, 0x3000, 0, 0, 0}, LogoConversion::Inconsistent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<LogoReport> logo = DecodeLogo(WithGraphicsBlock(c.fields));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->conversion, c.conversion);
    EXPECT_EQ(logo->logoData, c.fields[0]);
    // Height comes before width in the block, so index 6 (offset 0x38) is the width and index 5
    // the height. The 2 x 3 case would show a swap; the square ones would not.
    EXPECT_EQ(logo->width, c.fields[6]);
  }
  EXPECT_FALSE(DecodeLogo(PolicyReport{})) << "no block";
  // The width occupies 0x38 to 0x3B, so 0x3B bytes is one short and the whole block is refused
  // rather than decoded in part.
  EXPECT_FALSE(DecodeLogo(WithGraphicsBlock({1, 2, 3, 4, 5, 6}, 0x3B))) << "a block too short for the width";
}

TEST(LogoReport, PixelsAreCopiedOnlyFromThePeiCoresMemory) {
  MemoryArena memory(0x20000, 0x10000, 0xFFF8);
  void* buffer = nullptr;
  ASSERT_EQ(memory.AllocatePool(16, &buffer), EFI_SUCCESS);
  std::memset(buffer, 0x5A, 16);
  // The block holds 32-bit addresses, so the test depends on the arena handing out memory below 4
  // GiB; a higher pointer would be cut here and no longer name the buffer.
  const uint32_t inside = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
  const auto in = CaptureLogoReport(WithGraphicsBlock({1, 70, 0, inside, 16, 2, 2}), memory);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->pixels, std::vector<uint8_t>(16, 0x5A));

  const uint32_t top = static_cast<uint32_t>(memory.Top());
  // Each address stands for 16 bytes that are not wholly inside: from top - 8 they run 8 bytes
  // past the end, from top they start at it, from Bottom() - 16 they stop just where the arena
  // begins, and 0x10 is far below. The conversion stays Converted because it is judged from the
  // fields alone.
  for (const uint32_t address : {top - 8, top, static_cast<uint32_t>(memory.Bottom() - 16), 0x10u}) {
    SCOPED_TRACE(address);
    const auto outside = CaptureLogoReport(WithGraphicsBlock({1, 70, 0, address, 16, 2, 2}), memory);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->conversion, LogoConversion::Converted);
    EXPECT_TRUE(outside->pixels.empty());
  }
}

TEST(LogoReport, JsonAndText) {
  const auto logo = DecodeLogo(WithGraphicsBlock({0x1000, 70, 0x2000, 0x3000, 16, 2, 2}));
  // DecodeLogo sees only the policy and so has no pixels to give, which is why pixelsSha256 is
  // null here although the conversion succeeded.
  const auto json = LogoToJson(logo);
  EXPECT_EQ(json.dump(), R"({"found":true,"logo":"0x00001000","logoSize":70,"graphicsData":"0x00002000","width":2,)"
                         R"("height":2,"blt":"0x00003000","bltSize":16,"conversion":"converted","pixelsSha256":null})");
  auto withPixels = logo;
  withPixels->pixels.assign(16, 1);
  // sha256sum of sixteen 0x01 bytes.
  EXPECT_EQ(LogoToJson(withPixels)["pixelsSha256"], "cc8cd41cef907c4d216069122c4b89936211361f9050a717a1e37ad1862e952f");
  EXPECT_TRUE(LogoToJson(std::nullopt).is_null());
  const std::string text = LogoToText(logo);
  EXPECT_NE(text.find("logo file      0x00001000, 70 bytes"), std::string::npos) << text;
  EXPECT_NE(text.find("BLT buffer     0x00003000, 16 bytes"), std::string::npos) << text;
  EXPECT_NE(text.find("conversion     converted"), std::string::npos) << text;
  EXPECT_NE(LogoToText(DecodeLogo(WithGraphicsBlock({}))).find("logo file      not found"), std::string::npos);
}

TEST(LogoReport, TheComparisonSeesFieldsAndPixels) {
  BootReport base;
  base.logo = DecodeLogo(WithGraphicsBlock({0x1000, 70, 0x2000, 0x3000, 16, 2, 2}));
  base.logo->pixels.assign(16, 1);
  EXPECT_FALSE(DiffReports(base, base).logo);

  BootReport otherPixels = base;
  // One changed byte with all fields equal, so the difference can only come from comparing the
  // pixels themselves.
  otherPixels.logo->pixels[3] = 2;
  const ReportDiff pixels = DiffReports(base, otherPixels);
  ASSERT_TRUE(pixels.logo);
  EXPECT_FALSE(pixels.Empty());
  EXPECT_NE(ReportDiffToText(pixels).find("the pixels differ"), std::string::npos);

  BootReport noLogo;
  noLogo.logo = DecodeLogo(WithGraphicsBlock({}));
  const std::string text = ReportDiffToText(DiffReports(base, noLogo));
  EXPECT_NE(text.find("~ converted, 2 x 2"), std::string::npos) << text;
  EXPECT_NE(text.find("-> no-logo-file, 0 x 0"), std::string::npos) << text;
}

}  // namespace
}  // namespace platform
