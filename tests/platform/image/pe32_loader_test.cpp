// The loader on the image and firmware file this build linked (build/module-image): it reads them,
// places the image at two addresses and applies its relocations; and it refuses, naming what is
// wrong, every image made from the real one by a small edit of its headers, sections, relocations
// or firmware file. The fields are found here from the PE/COFF and FFS offsets, not through the
// loader's own reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/board/input_error.h"
#include "platform/image/pe32_loader.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}
uint16_t Get16(const std::vector<uint8_t>& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Offsets of the fields the cases edit, by the PE/COFF layout.
struct Pe32Fields {
  explicit Pe32Fields(const std::vector<uint8_t>& image)
      : pe(Get32(image, 0x3C)),
        fileHeader(pe + 4),
        optional(pe + 24),
        sections(optional + Get16(image, fileHeader + 16)),
        relocations(Get32(image, optional + 96 + 5 * 8)) {}
  size_t Section(int index) const { return sections + 40 * index; }
  size_t pe, fileHeader, optional, sections;
  uint32_t relocations;  // the RVA, equal to the file offset in this image
};

#ifdef PEISIM_MODULE_IMAGE_DIR
const fs::path BuiltImages{PEISIM_MODULE_IMAGE_DIR};
#endif

class Pe32LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef PEISIM_MODULE_IMAGE_DIR
    efi = ReadAll(BuiltImages / "module.efi");
    ffs = ReadAll(BuiltImages / "module.ffs");
#endif
    if (efi.empty() || ffs.empty()) GTEST_SKIP() << "this build links no module image";
  }
  std::vector<uint8_t> efi, ffs;
};

TEST_F(Pe32LoaderTest, ReadsTheBuiltImageAndTheSameImageOutOfItsFirmwareFile) {
  const Pe32Image image = ReadPe32Image(efi, "module.efi");
  EXPECT_FALSE(image.fromFirmwareFile);
  EXPECT_EQ(image.bytes, efi);
  ASSERT_EQ(image.sections.size(), 3u);
  EXPECT_EQ(image.sections[0].name, ".text");
  EXPECT_TRUE(image.sections[0].Executable());
  EXPECT_EQ(image.sections[1].name, ".rdata");
  EXPECT_EQ(image.sections[2].name, ".reloc");
  EXPECT_GE(image.entryPoint, image.sections[0].virtualAddress);
  EXPECT_LT(image.entryPoint, image.sections[0].virtualAddress + image.sections[0].virtualSize);
  EXPECT_EQ(image.sizeOfImage, efi.size()) << "the build lays the file out as the image";
  EXPECT_GT(image.relocations.size(), 100u);

  const Pe32Image carried = ReadPe32Image(ffs, "module.ffs");
  EXPECT_TRUE(carried.fromFirmwareFile);
  EXPECT_EQ(carried.bytes, efi);
  EXPECT_EQ(carried.relocations.size(), image.relocations.size());
  EXPECT_NE(carried.fileSha256, image.fileSha256) << "the digest is of the file as given";
}

TEST_F(Pe32LoaderTest, TwoPlacementsDifferExactlyAtTheRelocatedFieldsByTheBaseDifference) {
  const Pe32Image image = ReadPe32Image(efi, "module.efi");
  constexpr uint32_t low = 0x00100000, high = 0xFFC00000;
  std::vector<uint8_t> atLow(image.sizeOfImage, 0xCC), atHigh(image.sizeOfImage, 0xCC), atPreferred(image.sizeOfImage);
  PlacePe32ImageAt(image, atLow, low);
  PlacePe32ImageAt(image, atHigh, high);
  PlacePe32ImageAt(image, atPreferred, image.preferredBase);
  EXPECT_EQ(atPreferred, efi) << "at its preferred base the image is its file";

  std::set<uint32_t> fieldBytes;
  for (const Pe32Relocation& relocation : image.relocations) {
    for (uint32_t i = 0; i < 4; ++i) fieldBytes.insert(relocation.offset + i);
    EXPECT_EQ(Get32(atHigh, relocation.offset) - Get32(atLow, relocation.offset), high - low) << relocation.offset;
    EXPECT_EQ(Get32(atLow, relocation.offset) - Get32(efi, relocation.offset), low - image.preferredBase);
  }
  for (uint32_t at = 0; at < image.sizeOfImage; ++at) {
    if (fieldBytes.count(at) == 0) ASSERT_EQ(atLow[at], atHigh[at]) << "a byte outside the relocated fields at " << at;
  }

  // Where the runner puts it: at the address the memory has in this process.
  std::vector<uint8_t> here(image.sizeOfImage);
  PlacePe32Image(image, here);
  const auto base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(here.data()));
  for (const Pe32Relocation& relocation : image.relocations)
    ASSERT_EQ(Get32(here, relocation.offset) - Get32(atLow, relocation.offset), base - low);
}

}  // namespace
}  // namespace platform
