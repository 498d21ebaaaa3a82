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

#include <fmt/format.h>

#include "platform/board/input_error.h"
#include "platform/image/pe32_loader.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives the loader the built module image, untouched and edited. SetUp fills efi and ffs, and
// where either is empty the fixture's tests are skipped. Pe32Fields finds the header fields in the
// untouched image, and the HostileImages table pairs an edit with the piece of message it must
// cause. One parameterized test runs a row: copy the bytes, edit them, restore the firmware file's
// checksums unless the row keeps them, read, and compare the text of the InputError. The placement
// test works on buffers relocated to different bases.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}
uint16_t Get16(const std::vector<uint8_t>& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
// Writes low byte first, the order of PE and FFS fields, and over existing bytes only, so the
// edited image keeps its layout.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Where the fields the cases edit are, by the PE/COFF layout, and what the built image holds in
// them, so that the expected messages follow the image whatever the module's code.
struct Pe32Fields {
  // Follows the headers: the offset stored at 0x3C gives pe, 4 signature bytes and the 20-byte
  // file header lead to the optional header at pe + 24, and its stored length leads to the section
  // table. In the built image these are 0x40, 0x58 and 0x138. Directory 5, of 8 bytes like the
  // others that start at optional + 96, holds the RVA and size of the base relocations. The
  // arguments have to be the unedited files, as no range is checked here.
  Pe32Fields(const std::vector<uint8_t>& image, const std::vector<uint8_t>& firmwareFile)
      : pe(Get32(image, 0x3C)),
        fileHeader(pe + 4),
        optional(pe + 24),
        sections(optional + Get16(image, fileHeader + 16)),
        fileSize(static_cast<uint32_t>(image.size())),
        firmwareFileSize(static_cast<uint32_t>(firmwareFile.size())),
        sizeOfImage(Get32(image, optional + 56)),
        relocations(Get32(image, optional + 96 + 5 * 8)),
        relocationsSize(Get32(image, optional + 96 + 5 * 8 + 4)),
        firstBlockSize(Get32(image, relocations + 4)),
        firstEntry(Get16(image, relocations + 8)),
        secondEntry(Get16(image, relocations + 10)) {}
  size_t Section(int index) const { return sections + 40 * index; }
  // Of the section at that index in the built image: .text, .rdata, .reloc.
  uint32_t Va(const std::vector<uint8_t>& image, int index) const { return Get32(image, Section(index) + 12); }
  // Within a 40-byte section header the cases use 8 for the virtual size, 12 for the address, 16
  // for the raw size, 20 for the file offset of the data and 36 for the characteristics.
  uint32_t VirtualSize(const std::vector<uint8_t>& image, int index) const { return Get32(image, Section(index) + 8); }
  uint32_t RawSize(const std::vector<uint8_t>& image, int index) const { return Get32(image, Section(index) + 16); }

  // Members are initialised in the order they are declared, not in that of the constructor's list,
  // and later ones are computed from earlier ones: pe before fileHeader and optional, relocations
  // before firstBlockSize. A new field has to keep to that.
  size_t pe, fileHeader, optional, sections;
  uint32_t fileSize, firmwareFileSize, sizeOfImage;
  uint32_t relocations;  // the directory's RVA, equal to its file offset in this image
  uint32_t relocationsSize, firstBlockSize;
  // An entry has the fixup type in its top 4 bits and the offset within the page in the low 12.
  // With page 0 the low 12 bits are the field's RVA.
  uint16_t firstEntry, secondEntry;  // of the first block, whose page is 0
};

#ifdef PEISIM_MODULE_IMAGE_DIR
// Exists only in a build that defines the directory, so each use below sits under the same #ifdef.
const fs::path BuiltImages{PEISIM_MODULE_IMAGE_DIR};
#endif

class Pe32LoaderTest : public ::testing::Test {
 protected:
  // A missing file reads as no bytes, so a build without the image and one whose files are absent
  // both end in the skip. Skipping in SetUp keeps the test body from running, which is why the
  // tests index efi and ffs without a check of their own.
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
  // Matters for the placement test too: with an empty relocation list its loops over the fields
  // would pass without checking one.
  EXPECT_GT(image.relocations.size(), 100u);

  const Pe32Image carried = ReadPe32Image(ffs, "module.ffs");
  EXPECT_TRUE(carried.fromFirmwareFile);
  // The image is what the PE32 section holds, so the 28 bytes of file and section header in front
  // of it are gone.
  EXPECT_EQ(carried.bytes, efi);
  EXPECT_EQ(carried.relocations.size(), image.relocations.size());
  EXPECT_NE(carried.fileSha256, image.fileSha256) << "the digest is of the file as given";
}

TEST_F(Pe32LoaderTest, TwoPlacementsDifferExactlyAtTheRelocatedFieldsByTheBaseDifference) {
  const Pe32Image image = ReadPe32Image(efi, "module.efi");
  // One base is low, the other 4 MiB below the top of the 32-bit space. The differences are taken
  // in uint32_t, so a field that wraps on addition still differs by exactly high - low =
  // 0xFFB00000.
  constexpr uint32_t low = 0x00100000, high = 0xFFC00000;
  std::vector<uint8_t> atLow(image.sizeOfImage, 0xCC), atHigh(image.sizeOfImage, 0xCC), atPreferred(image.sizeOfImage);
  PlacePe32ImageAt(image, atLow, low);
  PlacePe32ImageAt(image, atHigh, high);
  PlacePe32ImageAt(image, atPreferred, image.preferredBase);
  // The base difference is 0 here, so relocation changes no field. Comparing with the file also
  // needs file offsets equal to RVAs, which the loop below uses again when it reads efi at
  // relocation.offset.
  EXPECT_EQ(atPreferred, efi) << "at its preferred base the image is its file";

  std::set<uint32_t> fieldBytes;
  for (const Pe32Relocation& relocation : image.relocations) {
    for (uint32_t i = 0; i < 4; ++i) fieldBytes.insert(relocation.offset + i);
    EXPECT_EQ(Get32(atHigh, relocation.offset) - Get32(atLow, relocation.offset), high - low) << relocation.offset;
    EXPECT_EQ(Get32(atLow, relocation.offset) - Get32(efi, relocation.offset), low - image.preferredBase);
  }
  for (uint32_t at = 0; at < image.sizeOfImage; ++at) {
    if (fieldBytes.count(at) == 0) {
      // A fixup applied at a place that is not in the list would show here as a difference.
      ASSERT_EQ(atLow[at], atHigh[at]) << "a byte outside the relocated fields at " << at;
    }
  }

  // Where the runner puts it: at the address the memory has in this process.
  std::vector<uint8_t> here(image.sizeOfImage);
  PlacePe32Image(image, here);
  // The base is the buffer's own address cut to 32 bits. The check on the fields works modulo
  // 2^32, so it holds wherever the vector lies.
  const auto base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(here.data()));
  for (const Pe32Relocation& relocation : image.relocations)
    ASSERT_EQ(Get32(here, relocation.offset) - Get32(atLow, relocation.offset), base - low);
}

// The firmware file's checksums made right again after an edit: the header's with State and the
// file checksum left out, then the data's.
void FixFirmwareFileChecksums(std::vector<uint8_t>& file) {
  // Both checksum bytes count as 0 while the header is summed, and the loop leaves out State at
  // 23, whatever an edit wrote there.
  file[16] = 0;
  file[17] = 0;
  uint8_t sum = 0;
  for (size_t i = 0; i < 24; ++i) sum = static_cast<uint8_t>(sum + (i == 23 ? 0 : file[i]));
  file[16] = static_cast<uint8_t>(-sum);
  sum = 0;
  // The data runs to the end of the vector, not to the size in the header, so a cut file gets a
  // sum that fits the bytes it still has.
  for (size_t i = 24; i < file.size(); ++i) sum = static_cast<uint8_t>(sum + file[i]);
  // Written whether or not the attribute byte asks for a data checksum.
  // FirmwareFileWithoutDataChecksum rests on this: it clears the attributes, and the sum left here
  // is not the 0xaa the loader then wants.
  file[17] = static_cast<uint8_t>(-sum);
}

// In module.ffs the PE32 section is the first, its 4-byte header right after the file's.
constexpr size_t ImageInFirmwareFile = 24 + 4;

struct HostileImage {
  // Becomes part of the gtest test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  bool firmwareFile;  // the edit is of module.ffs (whose checksums are then made right again)
  // Gets the bytes to damage, then the fields and the image as they were before the edit, so that
  // an edit can start from the built values.
  std::function<void(std::vector<uint8_t>&, const Pe32Fields&, const std::vector<uint8_t>& efi)> edit;
  // The part of the message that says what is wrong.
  std::function<std::string(const Pe32Fields&, const std::vector<uint8_t>& efi)> fragment;
  // Needed as well when the edit leaves less than a header, since the repair writes bytes 16 and
  // 17 and sums the first 24.
  bool keepChecksums = false;  // the edit is of a firmware file's checksum or length
};

// The built image has .text, .rdata and .reloc in this order, its file laid out as the image, and
// the first relocation block for page 0.
constexpr int Text = 0, Rdata = 1, Reloc = 2;
using Bytes = std::vector<uint8_t>;
using Fields = Pe32Fields;

std::string Message(std::string text) { return text; }

// One row breaks one rule. An edit has to get past the loader's earlier checks, or another message
// comes first. Numbers that depend on the module's code come from the fields or the untouched
// image, while header positions such as 0x40, 0x138 and 0x200 are written out, so a changed header
// layout in the build means changing those rows.
const HostileImage HostileImages[] = {
    {"DosHeaderCutShort", false, [](Bytes& b, const Fields&, const Bytes&) { b.resize(0x30); },
     [](const Fields&, const Bytes&) { return Message("48 bytes, too short for the 64-byte DOS header"); }},
    {"PeHeaderPastTheFile", false, [](Bytes& b, const Fields&, const Bytes&) { b.resize(0x50); },
     [](const Fields&, const Bytes&) {
       // The signature and the file header take 4 + 20 = 0x18 bytes from 0x40, so 0x58 bytes are
       // needed and 0x50 are there.
       return Message("the PE header that the DOS header points to runs past the end of the file (0x40 + 0x18 > 0x50)");
     }},
    {"PeHeaderOffsetWraps", false, [](Bytes& b, const Fields&, const Bytes&) { Put32(b, 0x3C, 0xFFFFFFF0); },
     [](const Fields& f, const Bytes&) { return fmt::format("runs past the end of the file (0xfffffff0 + 0x18 > {:#x})", f.fileSize); }},
    {"HeadersCutShort", false, [](Bytes& b, const Fields&, const Bytes&) { b.resize(0x180); },
     [](const Fields&, const Bytes&) { return Message("SizeOfHeaders 0x200 runs past the end of the file (0x180)"); }},
    {"NoDosSignature", false, [](Bytes& b, const Fields&, const Bytes&) { b[0] = 'Z'; },
     [](const Fields&, const Bytes&) {
       // Bytes without an image signature may still be a firmware file, so the message gives the
       // reason against both.
       return Message("neither a PE32 image (it does not start with 'MZ') nor a firmware file (its header checksum fails)");
     }},
    {"TeImage", false, [](Bytes& b, const Fields&, const Bytes&) { b[0] = 'V'; },
     [](const Fields&, const Bytes&) { return Message("a TE image (signature 'VZ'): the loader reads PE32 images only"); }},
    {"NoPeSignature", false, [](Bytes& b, const Fields& f, const Bytes&) { b[f.pe + 1] = 'F'; },
     [](const Fields&, const Bytes&) { return Message("no PE signature at 0x40: 50 46 00 00, not 'PE\\0\\0'"); }},
    {"Amd64Machine", false, [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.fileHeader, 0x8664); },
     [](const Fields&, const Bytes&) { return Message("machine 0x8664 is not IA-32 (0x014c)"); }},
    {"Pe32Plus", false, [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.optional, 0x20B); },
     [](const Fields&, const Bytes&) { return Message("a PE32+ (64-bit) image (optional header magic 0x20b)"); }},
    {"UnknownMagic", false, [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.optional, 0x107); },
     [](const Fields&, const Bytes&) { return Message("optional header magic 0x107 is not that of a PE32 image (0x10b)"); }},
    {"OptionalHeaderTooShort", false, [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.fileHeader + 16, 0x40); },
     [](const Fields&, const Bytes&) {
       return Message("the optional header is 0x40 bytes, shorter than the 0x60 of a PE32 header");
     }},
    {"OptionalHeaderPastTheFile", false,
     [](Bytes& b, const Fields& f, const Bytes&) {
       // The length is written out so that the message does not depend on the build. 0x58 + 0xE0 =
       // 0x138 lies past the 0x100 bytes kept, while the file header in front is still whole.
       Put16(b, f.fileHeader + 16, 0xE0);
       b.resize(0x100);
     },
     [](const Fields&, const Bytes&) {
       return Message("the optional header (0xe0 bytes at 0x58) runs past the end of the file (0x100)");
     }},
    {"TooManyDataDirectories", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 92, 0x1000); },
     [](const Fields&, const Bytes&) { return Message("it claims 4096 data directories, more than the 16 there are"); }},
    {"DataDirectoriesPastTheOptionalHeader", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.fileHeader + 16, 0x60 + 8 * 15); },
     [](const Fields&, const Bytes&) { return Message("its 16 data directories do not fit the optional header's 0xd8 bytes"); }},
    {"SectionTablePastTheHeaders", false, [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.fileHeader + 2, 40); },
     [](const Fields&, const Bytes&) {
       // 40 headers of 40 bytes are 0x640 bytes, and 0x138 + 0x640 = 0x778.
       return Message("the section table (40 sections at 0x138) runs past the headers (0x778 > SizeOfHeaders 0x200)");
     }},
    {"NoSections", false, [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.fileHeader + 2, 0); },
     [](const Fields&, const Bytes&) { return Message("it has no sections"); }},
    {"SectionAlignmentNotAPowerOfTwo", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 32, 0x30); },
     [](const Fields&, const Bytes&) { return Message("the section alignment 0x30 is not a power of two"); }},
    {"NoSectionAlignment", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 32, 0); },
     [](const Fields&, const Bytes&) { return Message("the section alignment 0x0 is not a power of two"); }},
    {"SizeOfImageHuge", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 56, 0xFFFFFFFF); },
     [](const Fields&, const Bytes&) {
       return Message("SizeOfImage 0xffffffff is more than the 0x4000000 bytes (64 MiB) the loader places");
     }},
    {"SizeOfImageBelowASection", false,
     [](Bytes& b, const Fields& f, const Bytes& efi) { Put32(b, f.optional + 56, f.Va(efi, Reloc) + 0x20); },
     [](const Fields& f, const Bytes& efi) {
       // SizeOfImage now ends 0x20 bytes into .reloc. That is the last section, so the two before
       // it still fit and .reloc is the one named.
       return fmt::format("section .reloc runs past the end of the image ({:#x} + {:#x} > SizeOfImage {:#x})",
                          f.Va(efi, Reloc), f.VirtualSize(efi, Reloc), f.Va(efi, Reloc) + 0x20);
     }},
    {"SizeOfHeadersPastSizeOfImage", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 56, 0x100); },
     [](const Fields&, const Bytes&) { return Message("SizeOfHeaders 0x200 is more than SizeOfImage 0x100"); }},
    {"SectionDataPastTheFile", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.Section(Rdata) + 20, f.fileSize - 0x100); },
     [](const Fields& f, const Bytes& efi) {
       // The data now starts 0x100 bytes before the end of the file, so the case needs a .rdata
       // with more than 0x100 raw bytes.
       return fmt::format("section .rdata's data runs past the end of the file ({:#x} + {:#x} > {:#x})", f.fileSize - 0x100,
                          f.RawSize(efi, Rdata), f.fileSize);
     }},
    {"SectionRawSizeWraps", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.Section(Text) + 16, 0xFFFFFF00); },
     [](const Fields& f, const Bytes&) {
       // In 32 bits 0x200 + 0xffffff00 would wrap to 0x100 and seem to fit, so the sum has to be
       // taken wider.
       return fmt::format("section .text's data runs past the end of the file (0x200 + 0xffffff00 > {:#x})", f.fileSize);
     }},
    {"SectionsOverlap", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.Section(Rdata) + 12, 0x1000); },
     [](const Fields& f, const Bytes& efi) {
       // Moving .rdata to 0x1000 puts it inside .text, which needs a .text that reaches past that
       // address. 0x1000 is a multiple of the alignment 0x20, so alignment gives no complaint of
       // its own.
       return fmt::format("sections .text (0x200-{:#x}) and .rdata (0x1000-{:#x}) overlap", 0x200 + f.VirtualSize(efi, Text),
                          0x1000 + f.VirtualSize(efi, Rdata));
     }},
    {"SectionInTheHeaders", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.Section(Text) + 12, 0x100); },
     [](const Fields&, const Bytes&) { return Message("section .text at 0x100 lies in the headers (SizeOfHeaders 0x200)"); }},
    {"SectionOffTheAlignment", false,
     [](Bytes& b, const Fields& f, const Bytes& efi) { Put32(b, f.Section(Rdata) + 12, f.Va(efi, Rdata) + 4); },
     [](const Fields& f, const Bytes& efi) {
       return fmt::format("section .rdata at {:#x} is not on the section alignment 0x20", f.Va(efi, Rdata) + 4);
     }},
    {"SectionRunsPastTheImage", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.Section(Reloc) + 8, 0xFFFFFFF0); },
     [](const Fields& f, const Bytes& efi) {
       // Another sum that would wrap in 32 bits, to 0x10 below the section's start.
       return fmt::format("section .reloc runs past the end of the image ({:#x} + 0xfffffff0 > SizeOfImage {:#x})",
                          f.Va(efi, Reloc), f.sizeOfImage);
     }},
    {"WritableSection", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.Section(Rdata) + 36, 0xC0000040); },
     [](const Fields&, const Bytes&) {
       return Message("section .rdata is writable (characteristics 0xc0000040): the module runs in place from flash");
     }},
    {"EntryPointInData", false,
     [](Bytes& b, const Fields& f, const Bytes& efi) { Put32(b, f.optional + 16, f.Va(efi, Rdata)); },
     [](const Fields& f, const Bytes& efi) {
       return fmt::format("the entry point {:#x} lies in section .rdata, which is not executable", f.Va(efi, Rdata));
     }},
    {"EntryPointInTheHeaders", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 16, 0x10); },
     [](const Fields&, const Bytes&) { return Message("the entry point 0x10 lies in no section"); }},
    {"EntryPointPastTheImage", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 16, 0xFFFFFFFF); },
     [](const Fields&, const Bytes&) { return Message("the entry point 0xffffffff lies in no section"); }},
    {"RelocationsStripped", false, [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.fileHeader + 18, 0x0103); },
     [](const Fields&, const Bytes&) { return Message("its relocations were stripped (file characteristics 0x0103)"); }},
    {"RelocationDirectoryPastTheImage", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 140, 0xFFFFFFFF); },
     [](const Fields& f, const Bytes&) {
       return fmt::format("the base relocation directory runs past the end of the image ({:#x} + 0xffffffff > SizeOfImage {:#x})",
                          f.relocations, f.sizeOfImage);
     }},
    {"RelocationDirectoryAcrossSections", false,
     [](Bytes& b, const Fields& f, const Bytes&) {
       // 0x100 to 0x300 starts in the headers and ends in .text: inside the image, but in no
       // single section.
       Put32(b, f.optional + 136, 0x100);
       Put32(b, f.optional + 140, 0x200);
     },
     [](const Fields&, const Bytes&) {
       return Message("the base relocation directory (0x100 + 0x200) is not inside the data of one section");
     }},
    {"RelocationBlockShorterThanItsHeader", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.relocations + 4, 4); },
     [](const Fields& f, const Bytes&) {
       // The 8 header bytes are the page and the block size, and the size counts them, so 4 is
       // impossible.
       return fmt::format("the relocation block at {:#x} (page 0x0) has size 0x4, not 8 bytes of header and 2-byte entries",
                          f.relocations);
     }},
    {"RelocationBlockOfOddSize", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.relocations + 4, 0x39); },
     [](const Fields&, const Bytes&) { return Message("has size 0x39, not 8 bytes of header and 2-byte entries"); }},
    {"RelocationBlockPastTheDirectory", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.relocations + 4, f.relocationsSize + 4); },
     [](const Fields& f, const Bytes&) {
       // Four bytes more keep the size even and above 8, so the shape of the block passes and its
       // end, 4 bytes behind the directory, is what gets refused.
       return fmt::format("the relocation block at {0:#x} (page 0x0) runs past the end of the directory ({0:#x} + {1:#x} > {2:#x})",
                          f.relocations, f.relocationsSize + 4, f.relocations + f.relocationsSize);
     }},
    {"RelocationDirectoryEndsInABlockHeader", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.optional + 140, f.firstBlockSize + 4); },
     [](const Fields& f, const Bytes&) {
       // The directory is cut to the first block plus 4 bytes, half of the next block's header.
       return fmt::format("the base relocation directory ends 4 bytes into the header of a block at {:#x}",
                          f.relocations + f.firstBlockSize);
     }},
    {"RelocatedFieldPastTheImage", false, [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, f.relocations, 0xFFFFF000); },
     [](const Fields& f, const Bytes&) {
       // The page is changed and the entry is not, so the built entry still gives the offset.
       // 0xfffff000 + 0xfff just fits 32 bits, but adding the field's 4 bytes to it would wrap.
       const uint32_t offset = f.firstEntry & 0xFFF;
       return fmt::format("the relocated field at {:#x} (page 0xfffff000 + {:#x}) runs past the end of the image",
                          0xFFFFF000 + offset, offset);
     }},
    {"RelocatedFieldAcrossTheImageEnd", false,
     [](Bytes& b, const Fields& f, const Bytes&) {
       // The field starts 2 bytes before the end of the image, so half of it is outside. For a
       // SizeOfImage of 0x5240 that is 0x523E: page 0x5000 here, and below the entry 0x323E, type
       // 3 with offset 0x23E.
       Put32(b, f.relocations, (f.sizeOfImage - 2) & ~0xFFFu);
       Put16(b, f.relocations + 8, static_cast<uint16_t>(0x3000 | ((f.sizeOfImage - 2) & 0xFFF)));
     },
     [](const Fields& f, const Bytes&) {
       return fmt::format("the relocated field at {0:#x} (page {1:#x} + {2:#x}) runs past the end of the image ({0:#x} + 4 > "
                          "SizeOfImage {3:#x})",
                          f.sizeOfImage - 2, (f.sizeOfImage - 2) & ~0xFFFu, (f.sizeOfImage - 2) & 0xFFF, f.sizeOfImage);
     }},
    {"Dir64Relocation", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.relocations + 8, static_cast<uint16_t>(0xA000 | (f.firstEntry & 0xFFF))); },
     [](const Fields& f, const Bytes&) {
       // 0xA000 puts type 10 in the entry's top 4 bits and leaves the offset alone. The case after
       // this one edits the second entry, so there the loader has to get past a good first one.
       return fmt::format("relocation type 10 (DIR64) for the field at {:#x}: an IA-32 image has only HIGHLOW (3) fixups and "
                          "ABSOLUTE (0) padding",
                          f.firstEntry & 0xFFF);
     }},
    {"HighRelocation", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.relocations + 10, static_cast<uint16_t>(0x1000 | (f.secondEntry & 0xFFF))); },
     [](const Fields& f, const Bytes&) { return fmt::format("relocation type 1 (HIGH) for the field at {:#x}", f.secondEntry & 0xFFF); }},
    {"UnnamedRelocationType", false,
     [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, f.relocations + 8, static_cast<uint16_t>(0xF000 | (f.firstEntry & 0xFFF))); },
     [](const Fields& f, const Bytes&) { return fmt::format("relocation type 15 for the field at {:#x}:", f.firstEntry & 0xFFF); }},

    {"FirmwareFileShorterThanItsHeader", true, [](Bytes& b, const Fields&, const Bytes&) { b.resize(10); },
     [](const Fields&, const Bytes&) {
       return Message("neither a PE32 image (it does not start with 'MZ') nor a firmware file (10 bytes, shorter than a file header)");
     },
     true},
    {"FirmwareFileHeaderChecksum", true, [](Bytes& b, const Fields&, const Bytes&) { b[16] ^= 1; },
     [](const Fields&, const Bytes&) {
       return Message("neither a PE32 image (it does not start with 'MZ') nor a firmware file (its header checksum fails)");
     },
     true},
    {"FirmwareFileDataChecksum", true, [](Bytes& b, const Fields&, const Bytes&) { b.back() ^= 1; },
     [](const Fields&, const Bytes&) {
       // Only the last data byte changes, so the header still sums right and the file's name can
       // be given in the message.
       return Message("firmware file B7D3A1E4-5C62-4F08-9E1A-3D7C5B2F8A61: its data checksum fails");
     },
     true},
    {"FirmwareFileWithoutDataChecksum", true, [](Bytes& b, const Fields&, const Bytes&) { b[19] = 0; },
     [](const Fields&, const Bytes&) { return Message("not 0xaa as a file without a data checksum has"); }},
    {"FirmwareFileCutShort", true,
     [](Bytes& b, const Fields&, const Bytes&) {
       b.resize(0x1000);
       // Both sums are made right for the 0x1000 bytes left and the header's size field is
       // untouched, so the length is the one thing wrong.
       FixFirmwareFileChecksums(b);
     },
     [](const Fields& f, const Bytes&) {
       return fmt::format("its header gives {:#x} bytes, the file has 0x1000", f.firmwareFileSize);
     },
     true},
    {"FirmwareFileWithPaddingBehind", true, [](Bytes& b, const Fields&, const Bytes&) { b.resize(b.size() + 8, 0xFF); },
     [](const Fields& f, const Bytes&) {
       // The 8 bytes added are 0xFF, like the gap behind a file in a volume. The row keeps the
       // checksums because the repair would count these bytes as data.
       const uint32_t size = f.firmwareFileSize;
       return fmt::format("its header gives {:#x} bytes, the file has {:#x}", size, size + 8);
     },
     true},
    {"FirmwareFileNeverFinished", true, [](Bytes& b, const Fields&, const Bytes&) { b[23] = 0xFC; },
     [](const Fields&, const Bytes&) { return Message("its state 0xfc is not that of a finished file"); }},
    {"FirmwareFileDeleted", true, [](Bytes& b, const Fields&, const Bytes&) { b[23] = 0xE8; },
     [](const Fields&, const Bytes&) { return Message("its state 0xe8 is not that of a finished file"); }},
    {"LargeFirmwareFile", true, [](Bytes& b, const Fields&, const Bytes&) { b[19] |= 0x01; },
     [](const Fields&, const Bytes&) { return Message("a large file (FFS_ATTRIB_LARGE_FILE)"); }},
    {"FirmwareFileOfADriver", true, [](Bytes& b, const Fields&, const Bytes&) { b[18] = 0x07; },
     [](const Fields&, const Bytes&) { return Message("its type 0x07 is not a PEIM (0x06), the type a PEI core loads a module of"); }},
    {"FirmwareFileWithoutPe32Section", true, [](Bytes& b, const Fields&, const Bytes&) { b[24 + 3] = 0x19; },
     [](const Fields&, const Bytes&) { return Message("it holds no PE32 section"); }},
    {"FirmwareFileWithATeImage", true, [](Bytes& b, const Fields&, const Bytes&) { b[24 + 3] = 0x12; },
     [](const Fields&, const Bytes&) { return Message("it holds a TE image and no PE32 section: the loader reads PE32 images only"); }},
    {"Pe32SectionPastTheFile", true, [](Bytes& b, const Fields&, const Bytes&) { b[24 + 2] = 0x7F; },
     [](const Fields& f, const Bytes&) {
       // 0x7F in the top byte of the first section's size makes it at least 0x7f0000 bytes. No
       // section is read before it, hence the 0x0.
       return fmt::format("it holds no PE32 section (its sections end at 0x0 of its {:#x} data bytes, before a section whose "
                          "size does not fit)",
                          f.firmwareFileSize - 24);
     }},
    {"FirmwareFileImageOfAnotherMachine", true,
     [](Bytes& b, const Fields& f, const Bytes&) { Put16(b, ImageInFirmwareFile + f.fileHeader, 0x8664); },
     [](const Fields&, const Bytes&) { return Message("module.ffs: the image in its PE32 section: machine 0x8664 is not IA-32"); }},
    {"FirmwareFileImageDataPastItsSection", true,
     [](Bytes& b, const Fields& f, const Bytes&) { Put32(b, ImageInFirmwareFile + f.Section(Rdata) + 20, f.fileSize - 0x100); },
     [](const Fields& f, const Bytes& efi) {
       // The edit is the one used on the bare image, moved by the 28 bytes in front of it. The
       // limit is the length of the image in its section, f.fileSize, not that of the firmware
       // file.
       return fmt::format("section .rdata's data runs past the end of the PE32 section ({:#x} + {:#x} > {:#x})",
                          f.fileSize - 0x100, f.RawSize(efi, Rdata), f.fileSize);
     }},
};

// gtest finds this by argument-dependent lookup and prints the name; without it a failure would
// show the structure as raw bytes.
void PrintTo(const HostileImage& hostile, std::ostream* out) { *out << hostile.name; }

// Inherits SetUp from the loader fixture, so the rows are skipped too when no image is built.
class HostilePe32Image : public Pe32LoaderTest, public ::testing::WithParamInterface<HostileImage> {};

TEST_P(HostilePe32Image, IsRefusedWithWhatIsWrong) {
  const HostileImage& hostile = GetParam();
  std::vector<uint8_t> bytes = hostile.firmwareFile ? ffs : efi;
  // Made from the untouched files, since an edit may cut off or change the very headers the fields
  // are read from.
  const Pe32Fields fields(efi, ffs);
  hostile.edit(bytes, fields, efi);
  if (hostile.firmwareFile && !hostile.keepChecksums) FixFirmwareFileChecksums(bytes);
  const char* fileName = hostile.firmwareFile ? "module.ffs" : "module.efi";
  try {
    (void)ReadPe32Image(bytes, fileName);
    // Records the failure and returns. An exception other than InputError is not caught below and
    // fails the test through gtest itself.
    FAIL() << "accepted";
  } catch (const InputError& error) {
    const std::string message = error.what();
    // A search by rfind from position 0 can match only at the start, so the message has to begin
    // with the file name.
    EXPECT_EQ(message.rfind(std::string(fileName) + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(hostile.fragment(fields, efi)), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(EditsOfTheBuiltImage, HostilePe32Image, ::testing::ValuesIn(HostileImages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pe32LoaderTest, APeimFileWhoseNameStartsWithAnImageSignatureIsReadAsAPeimFile) {
  for (const char* start : {"MZ", "VZ"}) {
    std::vector<uint8_t> renamed = ffs;
    // The first two bytes of a firmware file belong to its name GUID, so a file can start with
    // 'MZ' or 'VZ' by chance.
    renamed[0] = static_cast<uint8_t>(start[0]);
    renamed[1] = static_cast<uint8_t>(start[1]);
    // The header checksum covers the name, so without this step the file would no longer pass as a
    // firmware file.
    FixFirmwareFileChecksums(renamed);
    const Pe32Image image = ReadPe32Image(renamed, "renamed.ffs");
    EXPECT_TRUE(image.fromFirmwareFile) << start;
    EXPECT_EQ(image.bytes, efi) << start;
  }
}

TEST_F(Pe32LoaderTest, AFileThatCannotBeReadIsRefusedByItsName) {
  const fs::path missing = fs::temp_directory_path() / "peisim-no-such-module.efi";
  // One path does not exist; the other exists but is a directory, which cannot be read as a file.
  for (const std::string& path : {missing.string(), fs::temp_directory_path().string()}) {
    try {
      (void)ReadPe32ImageFile(path);
      ADD_FAILURE() << path << " accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find("'" + path + "'"), std::string::npos) << error.what();
    }
  }
#ifdef PEISIM_MODULE_IMAGE_DIR
  const Pe32Image image = ReadPe32ImageFile((BuiltImages / "module.ffs").string());
  // The name kept is the whole path as given, not just its last part.
  EXPECT_EQ(image.fileName, (BuiltImages / "module.ffs").string());
  EXPECT_TRUE(image.fromFirmwareFile);
#endif
}

}  // namespace
}  // namespace platform
