// The LZMA section handlers against the xz tools: payloads that `xz --format=lzma` made decode to
// the original bytes, and payloads of liblzma's encoder decode with `xz` to the same bytes the
// handler gives. xz writes "size unknown" and an end marker; a firmware build tool writes the size
// into the header, as done here, and may leave the marker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module/content/lzma_extraction.h"
#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/board/default_logo.h"
#include "platform/board/lzma_payload.h"
#include "platform/board/set_option.h"
#include "platform/firmware/file_sections.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/pei/ppi_database.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"
#include "tests/module/content/lzma_section_builder.h"

namespace {

namespace fs = std::filesystem;
using lzma_test::MakeSection;
using lzma_test::SampleData;

// Opening for output truncates, so the loops below can reuse one file name without bytes of a
// longer earlier payload staying behind.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty vector, the same as an empty file, so callers
// check the exit status of the command that wrote it as well.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives a test its own scratch directory and a machine with a PEI core, so that the handlers can
// be called directly, outside a module run. Members are built in declaration order: machine has to
// stay above core and scope, which are constructed from it.
class LzmaXzTest : public ::testing::Test {
 protected:
  // Process id and test name together keep tests that run in parallel from sharing, and then
  // deleting, one directory.
  LzmaXzTest()
      : dir(fs::temp_directory_path() / ("peisim-lzma-xz-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        core(machine, Settings()),
        scope(machine) {
    fs::create_directories(dir);
  }
  ~LzmaXzTest() override { fs::remove_all(dir); }
  // Static because it runs in the constructor's initializer list, before core exists. The memory
  // size is 16 MiB.
  static platform::PeiCoreSettings Settings() {
    platform::PeiCoreSettings settings;
    settings.memorySize = 0x01000000;
    return settings;
  }

  // `xz --format=lzma` with the given options over the data, its header then given the size.
  std::vector<uint8_t> XzPayload(const std::vector<uint8_t>& data, const std::string& options) {
    WriteFile(dir / "data", data);
    const std::string command = "xz --format=lzma --keep --force --stdout " + options + " '" + (dir / "data").string() +
                                "' > '" + (dir / "data.lzma").string() + "'";
    // EXPECT rather than ASSERT, here and below: ASSERT returns without a value, which a function
    // returning a vector cannot do. The explicit return for a short payload therefore guards the
    // header accesses that follow.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> payload = ReadFile(dir / "data.lzma");
    EXPECT_GE(payload.size(), 13u);
    if (payload.size() < 13) return payload;
    // A .lzma header is 13 bytes: one property byte, four of dictionary size, then the
    // uncompressed size in bytes 5 to 12. All of those being 0xFF means the size is unknown.
    for (int i = 5; i < 13; ++i) EXPECT_EQ(payload[i], 0xFF) << "xz states no size";
    // Little-endian: 300000 is 0x493E0, so the bytes become E0 93 04 followed by five zeros. The
    // end marker stays in the stream.
    lzma_test::PutLe(payload, 5, data.size(), 8);
    return payload;
  }

  // Makes the handler's two calls in order: the first reports the sizes for the output and scratch
  // buffers, the second decodes into them. An error from either is returned as it is; if the first
  // fails, output is left untouched.
  EFI_STATUS Decode(const std::vector<uint8_t>& section, std::vector<uint8_t>* output) {
    uint32_t outputSize = 0, scratchSize = 0;
    uint16_t attributes = 0;
    const EFI_STATUS info = LzmaSectionGetInfo(section.data(), &outputSize, &scratchSize, &attributes);
    if (EFI_ERROR(info)) return info;
    output->assign(outputSize, 0);
    std::vector<uint8_t> scratch(scratchSize);
    // The handler receives the address of this pointer, but the tests look only at output, so the
    // decoded bytes have to land in the buffer passed in. For an empty payload data() may be null.
    void* buffer = output->data();
    uint32_t authentication = 0;
    return LzmaSectionDecode(section.data(), &buffer, scratch.data(), &authentication);
  }

  fs::path dir;
  platform::Machine machine;
  platform::PeiCore core;
  platform::ActiveMachineScope scope;
};

// The output length comes from the patched header, so comparing vectors checks the size as well as
// the bytes. With a 4 KiB dictionary, 50000 bytes run through the window about twelve times, which
// exercises its wrap-around.
TEST_F(LzmaXzTest, PayloadsOfXzDecodeToTheOriginalBytes) {
  struct Case {
    const char* options;
    size_t size;
  };
  // Default properties (lc 3, lp 0, pb 2) at several presets and sizes, and the other context
  // settings that fit the decoder.
  for (const Case c : {Case{"", 0}, Case{"", 1}, Case{"-0", 40000}, Case{"", 300000}, Case{"-9e", 300000},
                       Case{"--lzma1=preset=6,lc=0,lp=2,pb=0", 100000}, Case{"--lzma1=preset=1,lc=4,lp=0,pb=4", 100000},
                       Case{"--lzma1=dict=4KiB", 50000}}) {
    SCOPED_TRACE(testing::Message() << "xz " << c.options << ", " << c.size << " bytes");
    const std::vector<uint8_t> data = SampleData(c.size, static_cast<uint32_t>(c.size) + 11);
    std::vector<uint8_t> output;
    ASSERT_EQ(Decode(MakeSection(XzPayload(data, c.options)), &output), EFI_SUCCESS);
    EXPECT_EQ(output, data);
  }
}

TEST_F(LzmaXzTest, XzPayloadCutShortIsInvalidParameter) {
  const std::vector<uint8_t> data = SampleData(200000, 5);
  const std::vector<uint8_t> payload = XzPayload(data, "");
  // Past the end marker's bytes, so that the input ends before the output size is reached.
  for (const size_t cut : {size_t{16}, payload.size() / 2}) {
    SCOPED_TRACE(cut);
    // Only the tail is dropped, so the header still promises 200000 bytes that the remaining input
    // cannot produce.
    const std::vector<uint8_t> shortened(payload.begin(), payload.end() - static_cast<std::ptrdiff_t>(cut));
    std::vector<uint8_t> output;
    EXPECT_EQ(Decode(MakeSection(shortened), &output), EFI_INVALID_PARAMETER);
  }
}

TEST_F(LzmaXzTest, PayloadsOfOurEncoderDecodeWithXz) {
  struct Case {
    platform::LzmaProperties properties;
    size_t size;
  };
  for (const Case c : {Case{{3, 0, 2, 1u << 20}, 250000}, Case{{0, 2, 0, 1u << 16}, 60000},
                       Case{{4, 0, 4, 1u << 12}, 9000}, Case{{3, 0, 2, 1u << 20}, 0}}) {
    SCOPED_TRACE(testing::Message() << "lc " << c.properties.lc << " lp " << c.properties.lp << ", " << c.size);
    const std::vector<uint8_t> data = SampleData(c.size, 23);
    const std::vector<uint8_t> section = MakeSection(platform::EncodeLzmaPayload(data, c.properties));
    std::vector<uint8_t> ours;
    ASSERT_EQ(Decode(section, &ours), EFI_SUCCESS);

    // xz knows nothing of firmware sections, so the GUID-defined header in front is stripped and
    // the file starts at the .lzma property byte.
    const std::vector<uint8_t> payload(section.begin() + sizeof(EFI_GUID_DEFINED_SECTION), section.end());
    WriteFile(dir / "ours.lzma", payload);
    const std::string command = "xz --format=lzma --decompress --stdout '" + (dir / "ours.lzma").string() + "' > '" +
                                (dir / "ours").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadFile(dir / "ours"), data);
    // Both decoders are held to the original data, so a mistake they shared would still show.
    EXPECT_EQ(ours, data);
  }
}

// The logo file as the board's volume build stores it, in both header forms: its one section's
// payload is a .lzma stream that xz decodes to the raw section holding the image.
TEST_F(LzmaXzTest, TheBoardsCompressedLogoDecodesWithXz) {
  std::vector<uint8_t> rawSection(sizeof(EFI_COMMON_SECTION_HEADER));
  const std::vector<uint8_t> bmp = platform::DefaultLogoBmp();
  // The three-byte size counts the header too: a 1000-byte image would give 1004, stored as EC 03
  // 00. It must be computed before the image is appended, while rawSection.size() is still 4;
  // afterwards the image would be counted twice.
  lzma_test::PutLe(rawSection, 0, rawSection.size() + bmp.size(), 3);
  rawSection[3] = EFI_SECTION_RAW;
  rawSection.insert(rawSection.end(), bmp.begin(), bmp.end());
  for (const char* form : {"normal", "large"}) {
    SCOPED_TRACE(form);
    // A fresh board for each form, so the second option is not applied on top of the first.
    platform::BoardDescription board = platform::DefaultBoard();
    platform::ApplySetOption(board, std::string("file-lzma:logo=") + form);
    const platform::FirmwareVolumeImage image = platform::FirmwareVolumeImage::Build(board.volumes.at(board.moduleVolume));
    const auto reader = platform::FirmwareVolumeReader::Open(image.Bytes());
    ASSERT_TRUE(reader);
    const auto file = reader->FindFile(
        nullptr, [](const EFI_FFS_FILE_HEADER& header) { return platform::SameGuid(header.Name, LogoBmpFileGuid); });
    ASSERT_TRUE(file);
    const std::vector<platform::FileSection> sections = platform::SectionsOf(file->data);
    ASSERT_EQ(sections.size(), 1u);
    const auto guided = platform::GuidedSectionOf(sections[0], file->data);
    ASSERT_TRUE(guided);
    EXPECT_TRUE(platform::SameGuid(guided->definition, LzmaSectionGuid));
    // The large form adds a 32-bit size after the usual four-byte header, making eight bytes. Only
    // this outer header differs: the raw section inside is expected to be the same in both forms.
    EXPECT_EQ(sections[0].headerSize, std::string(form) == "large" ? 8u : 4u);

    WriteFile(dir / "logo.lzma", {guided->content.begin(), guided->content.end()});
    const std::string command = "xz --format=lzma --decompress --stdout '" + (dir / "logo.lzma").string() + "' > '" +
                                (dir / "logo").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The comparison includes the inner section's header, since the compressed data is a whole
    // section and not the bare image.
    EXPECT_EQ(ReadFile(dir / "logo"), rawSection);
  }
}

}  // namespace
