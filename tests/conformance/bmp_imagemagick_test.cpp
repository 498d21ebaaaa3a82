// BmpToBlt against ImageMagick: BMP images of every depth the module converts (1, 4, 8, 24 and 32
// bits per pixel), written by `convert` from a small test picture, convert pixel for pixel to what
// `convert` itself decodes from the same files. Odd widths make rows end inside a byte and need
// padding. Skipped when ImageMagick is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module/content/bmp_to_blt.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ConvertInstalled() { return std::system("command -v convert > /dev/null 2>&1") == 0; }

class BmpImageMagickTest : public ::testing::Test {
 protected:
  BmpImageMagickTest()
      : dir(fs::temp_directory_path() / ("peisim-bmp-im-" + std::to_string(::getpid()))), core(machine), scope(machine) {
    fs::create_directories(dir);
  }
  ~BmpImageMagickTest() override { fs::remove_all(dir); }

  // A picture in which every pixel differs from its neighbours in all three colours, so a
  // swapped channel, a mirrored row or a shifted pixel shows.
  fs::path Picture(uint32_t width, uint32_t height) {
    const fs::path path = dir / "picture.ppm";
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        out << static_cast<char>(x * 19 + y * 3) << static_cast<char>(y * 37 + x) << static_cast<char>((x + y) * 11 + 5);
    return path;
  }

  static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

  fs::path dir;
  platform::Machine machine;
  platform::PeiCore core;
  platform::ActiveMachineScope scope;
};

TEST_F(BmpImageMagickTest, EveryDepthConvertsAsImageMagickDecodesIt) {
  if (!ConvertInstalled()) GTEST_SKIP() << "ImageMagick's convert is not installed: BMP conformance not checked";
  struct Depth {
    uint16_t bits;
    const char* options;  // what makes convert write that depth
  };
  const Depth depths[] = {
      {1, "-type Bilevel"},
      {4, "-colors 16 -type Palette"},
      {8, "-colors 200 -type Palette"},
      {24, "-type TrueColor"},
      {32, "-alpha set -define bmp3:alpha=true"},
  };
  struct Size {
    uint32_t width, height;
  };
  // Each has more than 16 colours, so that convert keeps the palette depth it is asked for.
  for (const Size size : {Size{13, 7}, Size{33, 5}, Size{17, 2}, Size{5, 4}, Size{24, 3}}) {
    const fs::path picture = Picture(size.width, size.height);
    for (const Depth& depth : depths) {
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", " << depth.bits << " bits");
      const fs::path bmp = dir / "image.bmp";
      const fs::path rgb = dir / "image.rgb";
      Run("convert '" + picture.string() + "' " + depth.options + " -compress none 'BMP3:" + bmp.string() + "'");
      Run("convert '" + bmp.string() + "' -depth 8 'rgb:" + rgb.string() + "'");
      const std::vector<uint8_t> image = ReadFile(bmp);
      const std::vector<uint8_t> expected = ReadFile(rgb);
      ASSERT_GE(image.size(), 54u);
      ASSERT_EQ(image[28] | (image[29] << 8), depth.bits) << "convert wrote another depth";
      ASSERT_EQ(expected.size(), size_t{size.width} * size.height * 3);

      void* blt = nullptr;
      uint32_t bltSize = 0, height = 0, width = 0;
      ASSERT_EQ(BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &bltSize, &height, &width),
                EFI_SUCCESS);
      ASSERT_EQ(width, size.width);
      ASSERT_EQ(height, size.height);
      const auto* pixels = static_cast<const EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(blt);
      size_t mismatches = 0;
      for (size_t i = 0; i < size_t{width} * height; ++i) {
        const bool same = pixels[i].Red == expected[3 * i] && pixels[i].Green == expected[3 * i + 1] &&
                          pixels[i].Blue == expected[3 * i + 2];
        if (!same && ++mismatches <= 3)
          ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": " << int{pixels[i].Red} << " "
                        << int{pixels[i].Green} << " " << int{pixels[i].Blue} << ", convert gives "
                        << int{expected[3 * i]} << " " << int{expected[3 * i + 1]} << " " << int{expected[3 * i + 2]};
      }
      EXPECT_EQ(mismatches, 0u);
    }
  }
}

}  // namespace
