// BmpToBlt on images laid out by hand, on the PEI core stand-in, which supplies the pool and pages
// an allocating conversion takes and records which of the two it used.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/content/bmp_to_blt.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"
#include "tests/module/content/bmp_builder.h"

namespace {

using bmp_test::Bmp;
using bmp_test::Gradient24;
using bmp_test::Put16;
using bmp_test::Put32;

// Put in the height and width outputs before a call, so a test can tell an output left alone from
// one that was written.
constexpr uint32_t Untouched = 0xDEADBEEF;

// The HOB list gets 64 KiB however little memory is asked for, so a fixture can starve the
// allocator by lowering memorySize alone.
platform::PeiCoreSettings Settings(uint32_t memorySize) {
  platform::PeiCoreSettings settings;
  settings.memorySize = memorySize;
  settings.hobListSize = 0x10000;
  return settings;
}

// Each test gets a fresh machine and core, so the allocation records start empty. Within one test
// they add up, so a test that loops over cases compares them with counts taken before the call.
class BmpToBltTest : public ::testing::Test {
 protected:
  // The default of 16 MiB leaves room for the buffers these tests allocate, and it lets TEST_F
  // construct the fixture without arguments. A derived fixture passes a smaller size.
  explicit BmpToBltTest(uint32_t memorySize = 0x01000000) : core(machine, Settings(memorySize)), scope(machine) {}

  struct Result {
    EFI_STATUS status;
    void* blt;
    uint32_t bltSize, height, width;
  };

  // An allocating conversion, as the graphics policy makes it.
  Result Allocating(const std::vector<uint8_t>& image, uint32_t size) {
    // A null blt is what asks BmpToBlt to allocate. The size starts at 0 and both dimensions at
    // the sentinel, so the refusal tests can check which outputs a failed call has changed.
    Result r{0, nullptr, 0, Untouched, Untouched};
    r.status = BmpToBlt(image.data(), size, &r.blt, &r.bltSize, &r.height, &r.width);
    return r;
  }
  // Passes the true length. The overload above takes the size separately, so that a test can claim
  // fewer bytes than the image has.
  Result Allocating(const std::vector<uint8_t>& image) {
    return Allocating(image, static_cast<uint32_t>(image.size()));
  }

  // The pixels as 0xRRGGBB values with the reserved byte on top, top row first.
  static std::vector<uint32_t> Pixels(const void* blt, uint32_t count) {
    // Reads count pixels without any check, so callers first assert that the conversion succeeded.
    // After an allocating conversion the top byte has no defined value, because the conversion
    // does not write it. Those tests therefore mask with 0xFFFFFF before comparing.
    std::vector<uint32_t> pixels(count);
    const auto* p = static_cast<const EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(blt);
    for (uint32_t i = 0; i < count; ++i)
      pixels[i] = (uint32_t{p[i].Reserved} << 24) | (uint32_t{p[i].Red} << 16) | (uint32_t{p[i].Green} << 8) | p[i].Blue;
    return pixels;
  }

  // Members are built in the order declared and destroyed in reverse. The core and the scope both
  // take the machine, so it has to stay first.
  platform::Machine machine;
  platform::PeiCore core;
  platform::ActiveMachineScope scope;
};

TEST_F(BmpToBltTest, TwentyFourBitRowsComeOutTopDown) {
  // 2 x 2: row bytes 8, data 16 bytes, 70 bytes in all. Stored bottom row first.
  const std::vector<uint8_t> data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xEE, 0xEE,   // bottom row
                                     0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xEE, 0xEE};  // top row
  const std::vector<uint8_t> image = Bmp(2, 2, 24, {}, data);
  ASSERT_EQ(image.size(), 70u);
  const Result r = Allocating(image);
  ASSERT_EQ(r.status, EFI_SUCCESS);
  EXPECT_EQ(r.width, 2u);
  EXPECT_EQ(r.height, 2u);
  EXPECT_EQ(r.bltSize, 16u);
  const std::vector<uint32_t> pixels = Pixels(r.blt, 4);
  // A stored pixel is Blue, Green, Red, so the bytes 11 12 13 read as 0x131211. A padding byte
  // taken for a pixel would show up as EE.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x131211u);
  EXPECT_EQ(pixels[1] & 0xFFFFFF, 0x161514u);
  EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x030201u) << "the bottom stored row becomes output row 1";
  EXPECT_EQ(pixels[3] & 0xFFFFFF, 0x060504u);
}

TEST_F(BmpToBltTest, RowPaddingIsSkippedForEveryWidth) {
  // 3 pixels of 24 bits take 12 bytes (9 and 3 padding); the next row starts after the padding.
  for (const uint32_t width : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 17u}) {
    SCOPED_TRACE(width);
    const std::vector<uint8_t> image = Gradient24(width, 3);
    ASSERT_EQ(image.size(), 54u + 3 * bmp_test::RowBytes(width, 24));
    const Result r = Allocating(image);
    ASSERT_EQ(r.status, EFI_SUCCESS);
    const std::vector<uint32_t> pixels = Pixels(r.blt, width * 3);
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < width; ++x)
        EXPECT_EQ(pixels[y * width + x] & 0xFFFFFF, ((x + y) << 16) | (y << 8) | x) << x << "," << y;
  }
}

TEST_F(BmpToBltTest, UnpaddedRowsAreRefused) {
  // Three 24-bit pixels with their 9 bytes only: the data is 3 bytes short of a padded row.
  const std::vector<uint8_t> image = Bmp(3, 1, 24, {}, std::vector<uint8_t>(9, 0));
  // Bmp derives the file size from the data it is given, here 54 + 9 = 63, so the size field
  // agrees with the image. The refusal comes from the row length, which is (3 * 24 + 31) / 32 * 4
  // = 12.
  EXPECT_EQ(Allocating(image).status, EFI_UNSUPPORTED);
}

TEST_F(BmpToBltTest, PaletteDepthsIndexTheirPalette) {
  std::vector<uint32_t> palette(256);
  // Blue and Green equal the index and Red is the index with its top bit flipped, so entry 3 is
  // 0x830303. No two entries are alike, and swapping Red with Blue would be noticed.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = 0x010101u * i ^ 0x00800000u;
  const auto colour = [&](uint32_t index) { return palette[index] & 0xFFFFFF; };

  {
    SCOPED_TRACE("1 bit, 10 wide: two bytes of data per row, the second giving two pixels");
    // The leftmost pixel is in the highest bit. The first byte gives 1 0 1 1 0 0 1 0 and the top
    // two bits of the second give 0 1. Its other six bits and the last two bytes only fill the row
    // to four bytes.
    const std::vector<uint8_t> data = {0b10110010, 0b01'000000, 0, 0};
    const std::vector<uint8_t> image = Bmp(10, 1, 1, {palette[0], palette[1]}, data);
    const Result r = Allocating(image);
    ASSERT_EQ(r.status, EFI_SUCCESS);
    const std::vector<uint32_t> bits = {1, 0, 1, 1, 0, 0, 1, 0, 0, 1};
    const std::vector<uint32_t> pixels = Pixels(r.blt, 10);
    for (size_t x = 0; x < 10; ++x) EXPECT_EQ(pixels[x] & 0xFFFFFF, colour(bits[x])) << x;
  }
  {
    SCOPED_TRACE("4 bits, 3 wide: high nibble first, the row ends after the third");
    // 0x3C gives indices 3 and 12, and 0x7F gives 7. The low nibble F would be a fourth pixel,
    // beyond the three that the output buffer holds.
    const std::vector<uint8_t> data = {0x3C, 0x7F, 0, 0};
    const std::vector<uint8_t> image = Bmp(3, 1, 4, std::vector<uint32_t>(palette.begin(), palette.begin() + 16), data);
    const Result r = Allocating(image);
    ASSERT_EQ(r.status, EFI_SUCCESS);
    const std::vector<uint32_t> pixels = Pixels(r.blt, 3);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, colour(3));
    EXPECT_EQ(pixels[1] & 0xFFFFFF, colour(12));
    EXPECT_EQ(pixels[2] & 0xFFFFFF, colour(7));
  }
  {
    SCOPED_TRACE("8 bits with the full palette: data offset 1078");
    // The first four bytes are the bottom row, so the expected list starts with the second group,
    // 1 2 3. The fourth byte of each group is padding.
    const std::vector<uint8_t> data = {0x00, 0xFF, 0x80, 0, 0x01, 0x02, 0x03, 0};
    const std::vector<uint8_t> image = Bmp(3, 2, 8, palette, data);
    ASSERT_EQ(image[10] | (image[11] << 8), 1078);
    const Result r = Allocating(image);
    ASSERT_EQ(r.status, EFI_SUCCESS);
    const std::vector<uint32_t> pixels = Pixels(r.blt, 6);
    const std::vector<uint32_t> expected = {1, 2, 3, 0x00, 0xFF, 0x80};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pixels[i] & 0xFFFFFF, colour(expected[i])) << i;
  }
}

TEST_F(BmpToBltTest, ThirtyTwoBitPixelsSkipTheirFourthByte) {
  const std::vector<uint8_t> data = {0x01, 0x02, 0x03, 0x99, 0x04, 0x05, 0x06, 0x99};
  const std::vector<uint8_t> image = Bmp(2, 1, 32, {}, data);
  // The reserved bytes start as A5 while the stored fourth bytes are 99, so a plain copy of four
  // bytes per pixel would be caught.
  std::vector<uint32_t> buffer(2, 0xA5000000);
  void* blt = buffer.data();
  // 2 * 1 pixels of 4 bytes need exactly 8, so the buffer is accepted with nothing to spare.
  uint32_t size = 8, height = 0, width = 0;
  ASSERT_EQ(BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &size, &height, &width), EFI_SUCCESS);
  EXPECT_EQ(blt, buffer.data()) << "a caller's buffer is used where it is";
  EXPECT_EQ(buffer, (std::vector<uint32_t>{0xA5030201, 0xA5060504})) << "the reserved byte is not written";
  EXPECT_TRUE(core.Records().pool.empty());
  EXPECT_TRUE(core.Records().pageAllocations.empty());
}

// The rows are converted in groups of pixels (a dword of indices or of stored bytes), with the first
// pixel of a row and the pixels after the last whole group each taken alone: every depth at every
// width across those edges, two rows, into a caller's buffer whose reserved bytes all differ, each
// pixel against the colour its stored bits select.
TEST_F(BmpToBltTest, EveryDepthAtEveryGroupEdgeGivesEachPixelItsColourAndKeepsItsReservedByte) {
  std::vector<uint32_t> palette(256);
  // The shift leaves a 24-bit colour with a clear top byte, so the expected value can be combined
  // with the reserved byte by a plain OR.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = (i * 0x9E3779B1u) >> 8;
  for (const uint16_t bits : {1, 4, 8, 24, 32}) {
    for (uint32_t width = 1; width <= 19; ++width) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << width << " wide");
      const uint32_t row = bmp_test::RowBytes(width, bits);
      std::vector<uint8_t> data(2 * row);
      // 37 is odd, so the values repeat only after 256 bytes. The largest image here has 2 * 76 =
      // 152, so no two stored bytes are equal and reading the wrong one is likely to change a
      // colour.
      for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
      // Gives 2, 16 or 256 entries, the full palette for the depth. The 24-bit and 32-bit images
      // have none, so their pixels start at offset 54.
      const uint32_t entries = bits <= 8 ? 1u << bits : 0;
      const std::vector<uint8_t> image =
          Bmp(width, 2, bits, std::vector<uint32_t>(palette.begin(), palette.begin() + entries), data);
      std::vector<uint32_t> buffer(2 * width);
      // The index goes up to 37, so the reserved byte runs from 0x40 to 0x65 without overflow. As
      // each is different, one carried over from a neighbouring pixel would be seen.
      for (uint32_t i = 0; i < buffer.size(); ++i) buffer[i] = (0x40u + i) << 24 | 0x00ABCDEFu;
      void* blt = buffer.data();
      uint32_t size = 8 * width, height = 0, gotWidth = 0;
      ASSERT_EQ(BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &size, &height, &gotWidth),
                EFI_SUCCESS);
      for (uint32_t y = 0; y < 2; ++y) {
        const uint8_t* stored = data.data() + (1 - y) * row;  // the top output row is the second stored one
        for (uint32_t x = 0; x < width; ++x) {
          uint32_t colour = 0;
          if (bits <= 8) {
            const uint32_t bit = x * bits;
            // Finds the index without the grouping of the conversion, as an independent reference.
            // With 4 bits and x = 3, bit is 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and its low
            // nibble is taken. With 1 bit and x = 10, byte 1 is shifted by 5.
            colour = palette[(stored[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)];
          } else {
            // The step is 3 or 4 bytes, and the fourth byte of a 32-bit pixel is left out of the
            // expected colour.
            const uint8_t* p = stored + x * (bits / 8);
            colour = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
          }
          const uint32_t i = y * width + x;
          EXPECT_EQ(buffer[i], (0x40u + i) << 24 | colour) << "pixel " << x << " of row " << y;
        }
      }
    }
  }
}

// A palette image must carry its whole palette between the headers and the pixels; otherwise its
// indices would select entries beyond the palette, up to past the end of the image.
TEST_F(BmpToBltTest, PaletteImagesWithoutTheirWholePaletteAreRefused) {
  struct Case {
    const char* label;
    uint16_t bits;
    uint32_t paletteEntries;
    EFI_STATUS expected;
  };
  // The data offset shows how much palette there is. With 4 bits, 16 entries put the pixels at 54
  // + 64 = 118, which is accepted, while 15 entries put them at 114, four bytes short. A 24-bit
  // image may have a palette, which is skipped.
  const Case cases[] = {
      {"8 bits, offset 1078", 8, 256, EFI_SUCCESS},
      {"8 bits, offset 1000", 8, (1000 - 54) / 4, EFI_UNSUPPORTED},
      {"8 bits, no palette (offset 54)", 8, 0, EFI_UNSUPPORTED},
      {"4 bits, 16 entries", 4, 16, EFI_SUCCESS},
      {"4 bits, 15 entries", 4, 15, EFI_UNSUPPORTED},
      {"4 bits, no palette", 4, 0, EFI_UNSUPPORTED},
      {"1 bit, 2 entries", 1, 2, EFI_SUCCESS},
      {"1 bit, 1 entry", 1, 1, EFI_UNSUPPORTED},
      {"1 bit, no palette", 1, 0, EFI_UNSUPPORTED},
      {"24 bits, no palette", 24, 0, EFI_SUCCESS},
      {"24 bits, a palette it does not use", 24, 3, EFI_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // 2 x 2 pixels whose indices are the largest the depth holds.
    const uint32_t row = bmp_test::RowBytes(2, c.bits);
    // File size, offset and row lengths all agree, so a refusal can only come from the palette.
    // Bytes of 0xFF select entry 255, 15 or 1, which a shortened palette does not contain.
    const std::vector<uint8_t> image = Bmp(2, 2, c.bits, std::vector<uint32_t>(c.paletteEntries, 0x123456),
                                           std::vector<uint8_t>(2 * row, 0xFF));
    const size_t pool = core.Records().pool.size();
    const Result r = Allocating(image);
    EXPECT_EQ(r.status, c.expected);
    if (c.expected != EFI_SUCCESS) {
      EXPECT_EQ(r.blt, nullptr);
      EXPECT_EQ(r.width, Untouched);
      EXPECT_EQ(r.height, Untouched);
      EXPECT_EQ(core.Records().pool.size(), pool) << "refused before any allocation";
    }
  }
}

TEST_F(BmpToBltTest, HeaderFaultsAreRefusedWithTheOutputsUntouched) {
  // 54 bytes of headers and four rows of 12 make 102 bytes. Each case patches its own copy, so the
  // faults are tested one at a time.
  const std::vector<uint8_t> good = Gradient24(4, 4);
  struct Case {
    const char* label;
    size_t offset;  // patched field
    // Bytes to patch: 1 replaces a single signature byte, 4 a little-endian field.
    unsigned width;
    uint32_t value;
  };
  // The size cases claim 106 and 98 bytes where 102 are passed. A data offset of 103 lies past the
  // end, and 58 leaves 44 of the 48 bytes that the four rows need.
  const Case cases[] = {
      {"not B", 0, 1, 'C'},
      {"not M", 1, 1, 'N'},
      {"file size above the image size", 2, 4, static_cast<uint32_t>(good.size() + 4)},
      {"file size below the image size", 2, 4, static_cast<uint32_t>(good.size() - 4)},
      {"data offset below 54", 10, 4, 50},
      {"data offset past the file", 10, 4, static_cast<uint32_t>(good.size() + 1)},
      {"data offset leaving too little data", 10, 4, 58},
      {"information header of 12 bytes", 14, 4, 12},
      {"information header of 124 bytes", 14, 4, 124},
      {"width 0", 18, 4, 0},
      {"height 0", 22, 4, 0},
      {"top-down (negative height)", 22, 4, static_cast<uint32_t>(-4)},
      {"width times depth overflows", 18, 4, 0x08000000},
      {"padding overflows", 18, 4, 0xFFFFFFF0u / 24 + 1},
      {"run-length compressed", 30, 4, 1},
      {"bit fields", 30, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> image = good;
    if (c.width == 1) image[c.offset] = static_cast<uint8_t>(c.value);
    if (c.width == 4) Put32(image, c.offset, c.value);
    const Result r = Allocating(image);
    EXPECT_EQ(r.status, EFI_UNSUPPORTED);
    EXPECT_EQ(r.blt, nullptr);
    EXPECT_EQ(r.bltSize, 0u);
    EXPECT_EQ(r.width, Untouched);
    EXPECT_EQ(r.height, Untouched);
  }
  EXPECT_EQ(Allocating(good, 53).status, EFI_UNSUPPORTED) << "shorter than the headers";
  // Checked once after all cases, which shows that none of these refusals came after an
  // allocation.
  EXPECT_TRUE(core.Records().pool.empty());
  EXPECT_TRUE(core.Records().pageAllocations.empty());
}

// Each call makes one argument null and keeps the others valid. A null blt value is allowed, as it
// requests an allocation, but the address of that variable must be given.
TEST_F(BmpToBltTest, NullArgumentsAreInvalid) {
  const std::vector<uint8_t> image = Gradient24(2, 2);
  void* blt = nullptr;
  uint32_t size = 0, height = 0, width = 0;
  const auto n = static_cast<uint32_t>(image.size());
  EXPECT_EQ(BmpToBlt(nullptr, n, &blt, &size, &height, &width), EFI_INVALID_PARAMETER);
  EXPECT_EQ(BmpToBlt(image.data(), n, nullptr, &size, &height, &width), EFI_INVALID_PARAMETER);
  EXPECT_EQ(BmpToBlt(image.data(), n, &blt, nullptr, &height, &width), EFI_INVALID_PARAMETER);
  EXPECT_EQ(BmpToBlt(image.data(), n, &blt, &size, nullptr, &width), EFI_INVALID_PARAMETER);
  EXPECT_EQ(BmpToBlt(image.data(), n, &blt, &size, &height, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(core.Records().pool.empty());
}

TEST_F(BmpToBltTest, AnUnconvertibleDepthIsFoundAfterTheBuffer) {
  // 16 bits per pixel passes every header check.
  const std::vector<uint8_t> image = Bmp(3, 2, 16, {}, std::vector<uint8_t>(2 * 8, 0x77));
  {
    SCOPED_TRACE("allocating: the buffer is made, then dropped");
    const Result r = Allocating(image);
    EXPECT_EQ(r.status, EFI_UNSUPPORTED);
    EXPECT_EQ(r.blt, nullptr);
    // The size, 3 * 2 * 4, and both dimensions are already stored when the depth is refused, so a
    // caller must go by the status and not by these outputs.
    EXPECT_EQ(r.bltSize, 24u);
    EXPECT_EQ(r.width, 3u);
    EXPECT_EQ(r.height, 2u);
    // The allocation stays on record although the pointer was cleared, since PEI has no service to
    // free pool memory.
    ASSERT_EQ(core.Records().pool.size(), 1u);
    EXPECT_EQ(core.Records().pool[0].size, 24u);
  }
  {
    SCOPED_TRACE("a caller's buffer of size 0: first too small");
    std::vector<uint8_t> buffer(24, 0x5A);
    void* blt = buffer.data();
    // Both calls below share this size. The first raises it from 0 to 24 and stops there, so the
    // second passes the size check and gets as far as the depth.
    uint32_t size = 0, height = Untouched, width = Untouched;
    EXPECT_EQ(BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &size, &height, &width),
              EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(height, Untouched);
    EXPECT_EQ(width, Untouched);
    EXPECT_EQ(BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &size, &height, &width),
              EFI_UNSUPPORTED);
    EXPECT_EQ(blt, buffer.data()) << "a caller's buffer is left where it is";
    EXPECT_EQ(buffer, std::vector<uint8_t>(24, 0x5A));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(core.Records().pool.size(), 1u) << "nothing allocated for a caller's buffer";
  }
}

TEST_F(BmpToBltTest, LargeBuffersComeFromPagesSmallOnesFromPool) {
  struct Case {
    uint32_t pixels;
    bool pages;
    uint32_t count;  // pages, or pool bytes
  };
  // The switch lies between 16379 pixels, 65516 bytes and still from pool, and 16380 pixels, 65520
  // bytes and from pages. 16 pages hold 65536 bytes, so the 65540 bytes of 16385 pixels round up
  // to 17.
  for (const Case c : {Case{16379, false, 0xFFEC}, Case{16380, true, 16}, Case{16385, true, 17}}) {
    SCOPED_TRACE(c.pixels);
    // Taken before the call because the loop shares one core. The checks below also show that the
    // other kind of memory was not used.
    const size_t pool = core.Records().pool.size(), pages = core.Records().pageAllocations.size();
    const Result r = Allocating(Gradient24(c.pixels, 1));
    ASSERT_EQ(r.status, EFI_SUCCESS);
    EXPECT_EQ(r.bltSize, c.pixels * 4);
    if (c.pages) {
      ASSERT_EQ(core.Records().pageAllocations.size(), pages + 1);
      EXPECT_EQ(core.Records().pool.size(), pool);
      EXPECT_EQ(core.Records().pageAllocations.back().pages, c.count);
      EXPECT_EQ(core.Records().pageAllocations.back().memoryType, 4u) << "EfiBootServicesData";
      EXPECT_EQ(core.Records().pageAllocations.back().address, reinterpret_cast<uintptr_t>(r.blt));
    } else {
      ASSERT_EQ(core.Records().pool.size(), pool + 1);
      EXPECT_EQ(core.Records().pageAllocations.size(), pages);
      EXPECT_EQ(core.Records().pool.back().size, c.count);
    }
    const std::vector<uint32_t> pixels = Pixels(r.blt, c.pixels);
    // In a single row y is 0, so Green is 0 and Blue is the low byte of x. For 16379 pixels the
    // last x is 0x3FFA, giving 0x00FA. Reaching it shows that the whole buffer was filled.
    EXPECT_EQ(pixels.back() & 0xFFFF, (c.pixels - 1) & 0xFF);
  }
}

TEST_F(BmpToBltTest, ACallerBufferTooSmallIsRaisedToTheSizeNeeded) {
  const std::vector<uint8_t> image = Gradient24(5, 3);
  std::vector<uint32_t> buffer(15, 0xA5000000);
  void* blt = buffer.data();
  // One byte less than the 5 * 3 * 4 = 60 needed, to test the exact limit.
  uint32_t size = 59, height = Untouched, width = Untouched;
  EXPECT_EQ(BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &size, &height, &width),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 60u);
  EXPECT_EQ(height, Untouched);
  EXPECT_EQ(buffer, std::vector<uint32_t>(15, 0xA5000000));
  // The retry succeeds with the same variables because the refused call left the needed size in
  // size. Callers can rely on this to ask for the size first.
  ASSERT_EQ(BmpToBlt(image.data(), static_cast<uint32_t>(image.size()), &blt, &size, &height, &width), EFI_SUCCESS);
  // Index 2 * 5 + 4 = 14 is the last pixel, with Blue 4, Green 2 and Red 4 + 2 = 6 under the kept
  // A5.
  EXPECT_EQ(buffer[14], 0xA5060204u) << "pixel (4, 2)";
  for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(buffer[i] >> 24, 0xA5u) << "the reserved byte of pixel " << i;
}

class BmpToBltWithoutMemory : public BmpToBltTest {
 protected:
  // 128 KiB in all, of which the HOB list is given 64 KiB, far below the 1 MiB the test asks for.
  BmpToBltWithoutMemory() : BmpToBltTest(0x20000) {}
};

TEST_F(BmpToBltWithoutMemory, NoBufferIsOutOfResources) {
  // 1 MiB of pixels from a core whose memory the HOB list nearly fills.
  const Result r = Allocating(Gradient24(512, 512));
  EXPECT_EQ(r.status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(r.blt, nullptr);
  // The size is stored before the allocation is tried and the dimensions only after it succeeds,
  // so a failed allocation reports the size but leaves height and width alone.
  EXPECT_EQ(r.bltSize, 512u * 512 * 4);
  EXPECT_EQ(r.width, Untouched);
  EXPECT_EQ(r.height, Untouched);
}

// The row and buffer sizes of an image come from header fields, so their products and sums can
// exceed 32 bits. These helpers report that in the status instead of wrapping to a small number.
TEST(CheckedArithmetic, OverflowGivesAllOnesAndBufferTooSmall) {
  struct Case {
    bool multiply;
    uint32_t a, b;
    EFI_STATUS status;
    uint32_t result;
  };
  // 0xFFFF * 0x10001 is exactly 0xFFFFFFFF and succeeds, so the result alone does not reveal an
  // overflow and the status has to be checked. Likewise 0xFFFFFFE0 + 31 just fits, while one more
  // reaches 2^32.
  const Case cases[] = {
      {true, 0x10000, 0x10000, EFI_BUFFER_TOO_SMALL, 0xFFFFFFFF},
      {true, 0xFFFF, 0x10001, EFI_SUCCESS, 0xFFFFFFFF},
      {true, 0x80000000, 2, EFI_BUFFER_TOO_SMALL, 0xFFFFFFFF},
      {true, 0, 0xFFFFFFFF, EFI_SUCCESS, 0},
      {false, 0xFFFFFFE0, 31, EFI_SUCCESS, 0xFFFFFFFF},
      {false, 0xFFFFFFE1, 31, EFI_BUFFER_TOO_SMALL, 0xFFFFFFFF},
      {false, 5, 31, EFI_SUCCESS, 36},
  };
  for (const Case& c : cases) {
    // 7 is not the expected result of any case, so a helper that left the output unwritten on
    // overflow would fail.
    uint32_t result = 7;
    EXPECT_EQ(c.multiply ? CheckedMultiply32(c.a, c.b, &result) : CheckedAdd32(c.a, c.b, &result), c.status)
        << c.a << (c.multiply ? " * " : " + ") << c.b;
    EXPECT_EQ(result, c.result);
  }
  EXPECT_EQ(CheckedMultiply32(1, 1, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(CheckedAdd32(1, 1, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
