// The module's own file in the default volume: the image a firmware would run, the dependency
// expression the PEI core's dispatcher evaluates before calling the entry, and the file's name.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "module/pi/guids.h"
#include "platform/board/default_volumes.h"
#include "platform/board/module_image.h"

namespace platform {
namespace {

// Checks the first file of the first default volume: its section order, dependency expression,
// name and PE32 image. The fixture fills its board in SetUp before each test, and ModuleFile and
// SectionOfType hand out references and pointers into that board, valid while its volumes stay
// unchanged. Dispatchable evaluates the dependency bytes against a set of GuidKey strings. U32 and
// U16 read the header fields of the image.
const BoardFile& ModuleFile(const BoardDescription& board) { return board.volumes.at(0).files.at(0); }

// Gives the first section of the type, or null when there is none. The pointer refers into the
// file passed in, so that file must outlive it.
const BoardSection* SectionOfType(const BoardFile& file, uint8_t type) {
  for (const BoardSection& section : file.sections)
    if (section.type == type) return &section;
  return nullptr;
}

// Turns the 16 raw bytes into a string that can serve as a set key, since EFI_GUID has no
// ordering. The explicit length keeps zero bytes from cutting the key short.
std::string GuidKey(const uint8_t* bytes) { return std::string(reinterpret_cast<const char*>(bytes), 16); }
std::string GuidKey(const EFI_GUID& guid) { return GuidKey(reinterpret_cast<const uint8_t*>(&guid)); }

// A PEI dispatcher's reading of the expression (PUSH, AND, OR, NOT, TRUE, FALSE, END) against the
// PPIs installed so far. Anything malformed counts as "never dispatch".
bool Dispatchable(const std::vector<uint8_t>& code, const std::set<std::string>& installed) {
  // Operands come before their operator. PUSH variable, PUSH pcd, AND, END with only variable
  // installed gives [true], [true, false], [false], and END returns false.
  std::vector<bool> stack;
  for (size_t at = 0; at < code.size();) {
    switch (code[at]) {
      case 0x02:
        // PUSH takes 17 bytes, the opcode and a 16-byte GUID. A GUID that runs past the end is
        // malformed.
        if (at + 17 > code.size()) return false;
        stack.push_back(installed.count(GuidKey(&code[at + 1])) != 0);
        at += 17;
        // Skips the single-byte step at the bottom of the loop, as at has already moved past the
        // GUID.
        continue;
      case 0x03:
      case 0x04: {
        // Both operators replace two values with one, so a shorter stack is malformed and must be
        // caught before back() and pop_back().
        if (stack.size() < 2) return false;
        const bool b = stack.back();
        stack.pop_back();
        stack.back() = code[at] == 0x03 ? (stack.back() && b) : (stack.back() || b);
        break;
      }
      case 0x05:
        if (stack.empty()) return false;
        stack.back() = !stack.back();
        break;
      case 0x06: stack.push_back(true); break;
      case 0x07: stack.push_back(false); break;
      // END counts only as the last byte and with exactly one value left; that value is the
      // answer.
      case 0x08: return at + 1 == code.size() && stack.size() == 1 && stack.back();
      default: return false;
    }
    ++at;
  }
  // The code ran out without an END, or was empty.
  return false;
}

// at(at + 3) checks the last of the four bytes before the pointer steps back to the first, so a
// read past the end throws. memcpy allows unaligned offsets; the value is right on a little-endian
// host.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, &b.at(at + 3) - 3, 4);
  return v;
}
// The two-byte form of U32, with the bounds check on byte at + 1.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, &b.at(at + 1) - 1, 2);
  return v;
}

class DefaultModuleFileTest : public ::testing::Test {
 protected:
  // Starts from a default-constructed description, not DefaultBoard(), so the tests depend on
  // StoreDefaultVolumes alone.
  void SetUp() override { StoreDefaultVolumes(board); }
  BoardDescription board;
};

TEST_F(DefaultModuleFileTest, IsAPeimWithItsImageDependencyAndName) {
  const BoardFile& file = ModuleFile(board);
  EXPECT_EQ(std::memcmp(&file.name, &DefaultModuleFileGuid, sizeof(EFI_GUID)), 0);
  EXPECT_EQ(file.type, EFI_FV_FILETYPE_PEIM);
  ASSERT_EQ(file.sections.size(), 3u);
  EXPECT_EQ(file.sections[0].type, EFI_SECTION_PE32);
  EXPECT_EQ(file.sections[1].type, EFI_SECTION_PEI_DEPEX);
  EXPECT_EQ(file.sections[2].type, EFI_SECTION_USER_INTERFACE);
  const std::span<const uint8_t> image = ModuleImage();
  // The four-iterator form of equal also compares lengths, so a truncated or padded section fails.
  EXPECT_TRUE(std::equal(image.begin(), image.end(), file.sections[0].bytes.begin(), file.sections[0].bytes.end()));
}

TEST_F(DefaultModuleFileTest, DispatchWaitsForTheVariableAndPcdPpis) {
  const BoardSection* depex = SectionOfType(ModuleFile(board), EFI_SECTION_PEI_DEPEX);
  ASSERT_NE(depex, nullptr);
  const std::string variable = GuidKey(ReadOnlyVariable2PpiGuid);
  const std::string pcd = GuidKey(PcdPpiGuid);
  const std::string piPcd = GuidKey(PiPcdPpiGuid);
  struct Case {
    std::set<std::string> installed;
    bool dispatched;
  };
  // Both PPIs are needed. The row with piPcd in place of pcd shows that the PI PCD PPI does not
  // satisfy the expression, and the last row that its presence does no harm.
  const Case cases[] = {
      {{}, false},
      {{variable}, false},
      {{pcd}, false},
      {{variable, piPcd}, false},
      {{variable, pcd}, true},
      {{variable, pcd, piPcd}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed.size());
    EXPECT_EQ(Dispatchable(depex->bytes, c.installed), c.dispatched);
  }
}

TEST_F(DefaultModuleFileTest, UserInterfaceNameIsNullTerminatedUcs2) {
  const BoardSection* ui = SectionOfType(ModuleFile(board), EFI_SECTION_USER_INTERFACE);
  ASSERT_NE(ui, nullptr);
  ASSERT_EQ(ui->bytes.size() % 2, 0u);
  std::string name;
  // Joins each pair low byte first and keeps the low 8 bits, which is enough for an ASCII name.
  // The terminator is copied too, hence the '\0' in the comparison.
  for (size_t i = 0; i + 1 < ui->bytes.size(); i += 2) name += static_cast<char>(ui->bytes[i] | (ui->bytes[i + 1] << 8));
  EXPECT_EQ(name, std::string(DefaultModuleFileName) + '\0');
}

// What a firmware build tool and a PEI core rely on before they rebase and call the image.
TEST_F(DefaultModuleFileTest, ImageIsAnIa32BootServiceDriverThatRunsInPlace) {
  // The header checks below make sense only for a linked module, so other builds skip them.
  if (!ModuleImageIsLinked()) GTEST_SKIP() << "this build carries the stand-in image";
  const std::vector<uint8_t>& image = SectionOfType(ModuleFile(board), EFI_SECTION_PE32)->bytes;
  ASSERT_GE(image.size(), 0x200u);
  ASSERT_EQ(image[0], 'M');
  ASSERT_EQ(image[1], 'Z');
  // The DOS header holds the file offset of the PE signature at 0x3C.
  const uint32_t pe = U32(image, 0x3C);
  ASSERT_EQ(U32(image, pe), 0x00004550u) << "PE signature";
  EXPECT_EQ(U16(image, pe + 4), 0x14Cu) << "i386";
  EXPECT_EQ(U16(image, pe + 0x16) & 0x0001, 0) << "relocations not stripped";
  // The 4-byte signature and the 20-byte COFF header come before the optional header.
  const size_t optional = pe + 24;
  EXPECT_EQ(U16(image, optional), 0x10Bu) << "PE32";
  EXPECT_EQ(U16(image, optional + 68), 11u) << "EFI boot-service driver";
  EXPECT_EQ(U32(image, optional + 32), U32(image, optional + 36)) << "file and section alignment equal: runs in place";
  EXPECT_EQ(U32(image, optional + 56), image.size()) << "the file is the image";
  const uint32_t entry = U32(image, optional + 16);
  // In PE32 the data directories start at offset 96 with 8 bytes each, and base relocations are
  // entry 5: address at 136, size at 140.
  const uint32_t relocations = U32(image, optional + 96 + 5 * 8);
  const uint32_t relocationSize = U32(image, optional + 96 + 5 * 8 + 4);
  EXPECT_GT(relocationSize, 0u);
  EXPECT_LE(relocations + relocationSize, image.size());

  const uint16_t sections = U16(image, pe + 6);
  // The section table follows the optional header, whose size is stored in the COFF header.
  const size_t table = optional + U16(image, pe + 20);
  bool entryInCode = false;
  for (uint16_t i = 0; i < sections; ++i) {
    const size_t at = table + 40 * i;
    // A section name fills up to 8 bytes and has no terminator when it uses all of them, so the
    // length is capped.
    const std::string name(reinterpret_cast<const char*>(&image.at(at)), strnlen(reinterpret_cast<const char*>(&image.at(at)), 8));
    const uint32_t size = U32(image, at + 8), address = U32(image, at + 12), characteristics = U32(image, at + 36);
    SCOPED_TRACE(name);
    EXPECT_EQ(characteristics & 0x80000000u, 0u) << "no section is writable";
    // Equal file offset and address let the image run from the volume without sections being
    // moved.
    EXPECT_EQ(U32(image, at + 20), address) << "raw data at its address";
    // The entry must fall in an executable section, with the end address excluded. One match is
    // enough, so the flag is carried across sections.
    if (characteristics & 0x20000000u) entryInCode = entryInCode || (entry >= address && entry < address + size);
  }
  EXPECT_TRUE(entryInCode) << "the entry point lies in executable code";
}

}  // namespace
}  // namespace platform
