// UpdateGraphicsPolicy: "SaSetup" option bits, the graphics data file and the logo read from the
// module's volume, GraphicsDataPpi, the BLT values, the two small system-agent blocks, and the
// paths without Setup, without memory, on S3 resume and with a logo that cannot be converted.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "module/pi/bmp_image.h"
#include "module/pi/boot_mode.h"
#include "module/pi/guids.h"
#include "module/policy/graphics_policy.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/firmware_volume_ppi.h"
#include "platform/firmware/volume_services.h"
#include "policy_fixture.h"
#include "tests/module/content/bmp_builder.h"

namespace {

using policy_test::PolicyPlatform;

constexpr EFI_GUID BoardDataFile = MakeGuid("D1000000-0000-4000-8000-0000000000D1");
// The sides differ, so swapped width and height are noticed. At 24 bits a row takes 15 bytes and
// BMP pads it to 16, so the conversion also has to skip padding.
constexpr uint32_t LogoWidth = 5, LogoHeight = 3;

// The policy fields and PPI records hold 32-bit addresses. The cast drops any upper half, so
// comparisons and the pointers rebuilt from these fields rely on the objects lying below 4 GiB.
uint32_t AddressOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

std::vector<uint8_t> GuidBytes(const EFI_GUID& guid) {
  std::vector<uint8_t> bytes(sizeof(EFI_GUID));
  std::memcpy(bytes.data(), &guid, sizeof(EFI_GUID));
  return bytes;
}

// The file holds a single raw section. FilePayload depends on this layout: file header, 4-byte
// section header, then the data.
platform::BoardFile RawFile(const EFI_GUID& name, std::vector<uint8_t> bytes) {
  platform::BoardFile file{name, EFI_FV_FILETYPE_FREEFORM, {}};
  file.sections = {{EFI_SECTION_RAW, {}, 0, std::move(bytes)}};
  return file;
}

// The module's volume with the files a case gives, its record, the volume PPI, and the variables
// of a boot that loads the logo.
class GraphicsPolicy : public ::testing::Test {
 protected:
  void Boot(std::vector<platform::BoardFile> files) {
    platform::BoardVolume volume;
    volume.files = std::move(files);
    // The images are kept in a member so that the volume bytes outlive Boot and FilePayload can
    // search them later.
    images = platform::BuildVolumeImages({volume});
    ASSERT_EQ(platform::PublishVolumes(platform.Core(), images, 0), EFI_SUCCESS);
    ASSERT_EQ(volumePpi.Install(), EFI_SUCCESS);
    // Volume(0) is asked for after PublishVolumes has run. The HOB carries the 4-byte address of
    // that volume record, not the record itself.
    const uint32_t record = AddressOf(&platform.Core().Volume(0));
    platform.Core().AddGuidHob(ModuleVolumeRecordGuid,
                               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), 4));
  }
  void BootWithBothFiles() { Boot({RawFile(BoardDataFile, DataBytes()), RawFile(LogoBmpFileGuid, Logo())}); }

  static std::vector<uint8_t> Logo() { return bmp_test::Gradient24(LogoWidth, LogoHeight); }
  static std::vector<uint8_t> DataBytes() { return {0xDA, 0x7A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}; }

  GraphicsPolicy() {
    platform.SetByte(PolicyVariable::Setup, 0, 0);
    platform.SetByte(PolicyVariable::Sa, 0x42, 1);
    EXPECT_TRUE(platform.Pcds().SetBuffer(278, GuidBytes(BoardDataFile)));
  }

  EFI_STATUS Run() {
    return platform.Run([] { return UpdateGraphicsPolicy(); });
  }

  uint32_t Graphics(uint16_t offset) const { return platform.Field(SaGraphicsBlockGuid, offset, 4); }
  // Reads the dword from the block's default bytes, the reference for a field that the update must
  // leave alone.
  uint32_t Default(const EFI_GUID& block, uint16_t offset) const {
    return ReadU32(PolicyPlatform::DefaultBlock(block).data() + offset);
  }
  // The data of the named file in the module's volume, as the volume holds it.
  const uint8_t* FilePayload(const EFI_GUID& name) const {
    const uint8_t* bytes = images[0].Data();
    for (uint32_t at = 0; at + 16 <= images[0].Size(); at += 8)
      if (std::memcmp(bytes + at, &name, 16) == 0) return bytes + at + sizeof(EFI_FFS_FILE_HEADER) + 4;
    return nullptr;
  }
  // Returns every match instead of the first, so that a test can also notice a PPI installed twice
  // or not at all.
  std::vector<platform::InstalledPpiRecord> GraphicsDataPpis() {
    std::vector<platform::InstalledPpiRecord> found;
    for (const auto& ppi : platform.Core().ModulePpis())
      if (std::memcmp(&ppi.guid, &GraphicsDataPpiGuid, 16) == 0) found.push_back(ppi);
    return found;
  }

  // Has to be declared before volumePpi, which is constructed from its core and is destroyed
  // before it.
  PolicyPlatform platform;
  std::vector<platform::FirmwareVolumeImage> images;
  platform::FirmwareVolumePpi volumePpi{platform.Core()};
};

TEST_F(GraphicsPolicy, LoadsBothFilesAndConvertsTheLogo) {
  BootWithBothFiles();
  ASSERT_EQ(Run(), EFI_SUCCESS);

  // Data file and logo are used in place: both fields point into the volume image and not at a
  // copy.
  EXPECT_EQ(Graphics(SaGraphicsDataFile), AddressOf(FilePayload(BoardDataFile)));
  EXPECT_EQ(Graphics(SaGraphicsLogoData), AddressOf(FilePayload(LogoBmpFileGuid)));
  EXPECT_EQ(Graphics(SaGraphicsLogoDataSize), Logo().size());
  // 5 * 3 pixels of 4 bytes each, 60 bytes, without the row padding of the BMP.
  EXPECT_EQ(Graphics(SaGraphicsBltSize), LogoWidth * LogoHeight * 4);
  EXPECT_EQ(Graphics(SaGraphicsLogoHeight), LogoHeight);
  EXPECT_EQ(Graphics(SaGraphicsLogoWidth), LogoWidth);
  const auto* blt = reinterpret_cast<const EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(static_cast<uintptr_t>(Graphics(SaGraphicsBlt)));
  ASSERT_NE(blt, nullptr);
  // Index 14 is the pixel at x = 4, y = 2. The expected blue 4, green 2 and red 6 all differ, so
  // swapped channels can't pass.
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& last = blt[LogoWidth * LogoHeight - 1];
  EXPECT_EQ(last.Blue, LogoWidth - 1);
  EXPECT_EQ(last.Green, LogoHeight - 1);
  EXPECT_EQ(last.Red, LogoWidth + LogoHeight - 2);

  const auto ppis = GraphicsDataPpis();
  ASSERT_EQ(ppis.size(), 1u);
  EXPECT_EQ(ppis[0].interface, Graphics(SaGraphicsDataFile));
  const auto* descriptor = reinterpret_cast<const EFI_PEI_PPI_DESCRIPTOR*>(ppis[0].descriptor);
  // The PPI flag 0x10 together with the end-of-list flag 0x80000000: the descriptor is a list of
  // one entry.
  EXPECT_EQ(descriptor->Flags, 0x80000010u);
  bool fromPool = false;
  // Three 32-bit fields, the flags and the two pointers, make up the 12 bytes.
  for (const auto& pool : platform.Core().Records().pool)
    fromPool = fromPool || (pool.address == ppis[0].descriptor && pool.size == 12);
  EXPECT_TRUE(fromPool) << "the descriptor is 12 bytes of pool";
}

TEST_F(GraphicsPolicy, WithTheLogoOffNoFileIsReadAndTheBltValuesAreZero) {
  BootWithBothFiles();
  // Presets the BLT fields with a nonzero value, so that the zeros found later must have been
  // stored by the update.
  for (const uint16_t offset : {SaGraphicsBlt, SaGraphicsBltSize, SaGraphicsLogoHeight, SaGraphicsLogoWidth})
    platform.PresetDword(SaGraphicsBlockGuid, offset, 0x5A5A5A5A);
  // Loading needs the value 1 exactly. 3 has bit 0 set and therefore sets option bit 11, yet it
  // reads no file.
  for (const uint8_t logoSetting : {0, 2, 3}) {
    SCOPED_TRACE(int{logoSetting});
    platform.SetByte(PolicyVariable::Sa, 0x42, logoSetting);
    ASSERT_EQ(Run(), EFI_SUCCESS);
    EXPECT_TRUE(volumePpi.Calls().empty());
    EXPECT_TRUE(GraphicsDataPpis().empty());
    for (const uint16_t offset : {SaGraphicsBlt, SaGraphicsBltSize, SaGraphicsLogoHeight, SaGraphicsLogoWidth})
      EXPECT_EQ(Graphics(offset), 0u) << offset;
    // Unlike the BLT fields, these three are not written at all when the logo is off, so they hold
    // their defaults and not 0.
    for (const uint16_t offset : {SaGraphicsLogoData, SaGraphicsLogoDataSize, SaGraphicsDataFile})
      EXPECT_EQ(Graphics(offset), Default(SaGraphicsBlockGuid, offset)) << offset;
    EXPECT_EQ((Graphics(SaGraphicsOptions) >> 11) & 1, logoSetting & 1u) << "bit 11 takes bit 0 of the setting";
  }
}

TEST_F(GraphicsPolicy, OnS3ResumeTheDataFileIsLeftOutButTheLogoIsConverted) {
  BootWithBothFiles();
  platform.Core().SetBootMode(BOOT_ON_S3_RESUME);
  ASSERT_EQ(Run(), EFI_SUCCESS);
  EXPECT_EQ(Graphics(SaGraphicsDataFile), 0u);
  const auto ppis = GraphicsDataPpis();
  ASSERT_EQ(ppis.size(), 1u);
  // The PPI is still installed on resume, but with a null interface, so whoever locates it has to
  // be ready for that.
  EXPECT_EQ(ppis[0].interface, 0u);
  EXPECT_NE(Graphics(SaGraphicsBlt), 0u);
  EXPECT_EQ(Graphics(SaGraphicsLogoWidth), LogoWidth);
}

TEST_F(GraphicsPolicy, TheDataFileIsTheFixedOneOrTheOneTheSettingNames) {
  struct Case {
    const char* label;
    uint8_t fixed;  // Sa[0x44]
    std::optional<std::vector<uint8_t>> pcdBuffer;
    bool pcdRead;
    const EFI_GUID* found;  // the file whose data lands at 0x28, or null
  };
  const std::vector<uint8_t> named = GuidBytes(BoardDataFile);
  std::vector<uint8_t> longer = named;
  longer.push_back(0xEE);
  const Case cases[] = {
      {"Sa[0x44] = 1: the fixed file, setting 278 unread", 1, named, false, &FixedGraphicsDataFileGuid},
      {"Sa[0x44] = 0: the file setting 278 names", 0, named, true, &BoardDataFile},
      {"Sa[0x44] = 2: as 0", 2, named, true, &BoardDataFile},
      {"setting 278 without a buffer: no data file", 0, std::nullopt, true, nullptr},
      // Fewer than 16 bytes are no GUID: the name would end in bytes the setting does not hold.
      {"setting 278 of 15 bytes: no data file", 0, std::vector<uint8_t>(named.begin(), named.end() - 1), true, nullptr},
      {"setting 278 of 1 byte: no data file", 0, std::vector<uint8_t>{0x00}, true, nullptr},
      {"setting 278 of no bytes: no data file", 0, std::vector<uint8_t>{}, true, nullptr},
      {"setting 278 of 17 bytes: the GUID in its first 16", 0, longer, true, &BoardDataFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PolicyPlatform fresh;
    fresh.SetByte(PolicyVariable::Setup, 0, 0);
    fresh.SetByte(PolicyVariable::Sa, 0x42, 1);
    fresh.SetByte(PolicyVariable::Sa, 0x44, c.fixed);
    if (c.pcdBuffer) {
      ASSERT_TRUE(fresh.Pcds().SetBuffer(278, *c.pcdBuffer));
    }
    platform::BoardVolume volume;
    volume.files = {RawFile(BoardDataFile, DataBytes()), RawFile(FixedGraphicsDataFileGuid, {1, 2, 3, 4}),
                    RawFile(LogoBmpFileGuid, Logo())};
    const auto volumes = platform::BuildVolumeImages({volume});
    ASSERT_EQ(platform::PublishVolumes(fresh.Core(), volumes, 0), EFI_SUCCESS);
    platform::FirmwareVolumePpi ppi{fresh.Core()};
    ASSERT_EQ(ppi.Install(), EFI_SUCCESS);
    const uint32_t record = AddressOf(&fresh.Core().Volume(0));
    fresh.Core().AddGuidHob(ModuleVolumeRecordGuid, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), 4));

    ASSERT_EQ(fresh.Run([] { return UpdateGraphicsPolicy(); }), EFI_SUCCESS);
    EXPECT_EQ(fresh.Pcds().WasRead(278), c.pcdRead);
    const uint32_t data = fresh.Field(SaGraphicsBlockGuid, SaGraphicsDataFile, 4);
    if (c.found == nullptr) {
      EXPECT_EQ(data, 0u);
      for (const auto& call : ppi.Calls())
        EXPECT_TRUE(call.member != "FindFileByName" || std::memcmp(&call.fileName, &LogoBmpFileGuid, 16) == 0)
            << "no data file is looked for";
    } else {
      bool named = false;
      for (const auto& call : ppi.Calls())
        named = named || (call.member == "FindFileByName" && std::memcmp(&call.fileName, c.found, 16) == 0 &&
                          call.status == EFI_SUCCESS);
      EXPECT_TRUE(named);
      EXPECT_NE(data, 0u);
    }
    EXPECT_EQ(fresh.Field(SaGraphicsBlockGuid, SaGraphicsLogoWidth, 4), LogoWidth) << "the logo is read either way";
  }
}

TEST_F(GraphicsPolicy, WithoutSetupNothingIsWritten) {
  PolicyPlatform bare;  // "Setup" never stored
  bare.SetByte(PolicyVariable::Sa, 0x42, 1);
  // With Setup present this byte would set bit 0 of SaSwitchBlock, so an update that went on
  // regardless would show up as a changed block.
  bare.SetByte(PolicyVariable::Sa, 0x87, 1);
  EXPECT_EQ(bare.Run([] { return UpdateGraphicsPolicy(); }), EFI_SUCCESS);
  EXPECT_TRUE(bare.ChangedBlocks(PolicyStage::PostMem).empty());
  EXPECT_TRUE(bare.Core().ModulePpis().empty());
}

TEST_F(GraphicsPolicy, OptionBitsTakeTheirSaSetupBytes) {
  // An empty volume is enough, since Sa[0x42] is never 1 in this test and no file is looked for.
  Boot({});
  platform.SetByte(PolicyVariable::Sa, 0x42, 0);
  struct Case {
    uint32_t offset;
    uint8_t value;
    uint32_t bits;  // the bits of dword 0x1C the value sets
  };
  const Case cases[] = {
      {0x36, 1, 1u << 0},   {0x41, 1, 1u << 1},    {0x43, 3, 1u << 2},     {0x47, 0xA5, 0xA5u << 3},
      {0x42, 1, 1u << 11},  {0x46, 1, 1u << 12},   {0x48, 0xFF, 0xFFu << 13}, {0x49, 1, 1u << 21},
      {0x4A, 1, 1u << 22},
  };
  // Bits 0 to 22, which the cases cover between them: the bytes at 0x47 and 0x48 fill bits 3-10
  // and 13-20, and the others give one bit each. A value of 3 at 0x43 sets bit 2 alone, so just
  // its lowest bit counts.
  constexpr uint32_t Written = 0x007FFFFF;
  // Bits 23 to 31 belong to no case and have to keep their default.
  const uint32_t kept = Default(SaGraphicsBlockGuid, SaGraphicsOptions) & ~Written;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    platform.SetByte(PolicyVariable::Sa, c.offset, c.value);
    if (c.offset == 0x42) platform.SetByte(PolicyVariable::Sa, 0x42, 3);  // bit 0 only; 3 loads no logo
    ASSERT_EQ(Run(), EFI_SUCCESS);
    EXPECT_EQ(Graphics(SaGraphicsOptions), kept | c.bits);
    // Back to 0, so that the next case starts with the other option bytes clear and its own bits
    // are the only ones set.
    platform.SetByte(PolicyVariable::Sa, c.offset, 0);
  }
}

TEST_F(GraphicsPolicy, SwitchAndOptionBlocks) {
  Boot({});
  platform.SetByte(PolicyVariable::Sa, 0x42, 0);
  // Bit 0 alone is taken: with 3 stored, the rest of the switch dword, bit 1 included, must still
  // equal its default.
  platform.SetByte(PolicyVariable::Sa, 0x87, 3);
  platform.SetByte(PolicyVariable::Sa, 0x8A, 0x7E);
  platform.SetByte(PolicyVariable::Sa, 0x84, 0x42);
  struct Case {
    uint8_t first, second;  // Setup[0x609], Setup[0x60B]
    uint8_t combined;
  };
  // The combined byte is 1 when both Setup bytes are exactly 1; otherwise it is Sa[0x84], here
  // 0x42. The last case shows that a 2 doesn't count as on.
  for (const Case c : {Case{1, 1, 1}, Case{1, 0, 0x42}, Case{0, 1, 0x42}, Case{2, 1, 0x42}}) {
    SCOPED_TRACE(testing::Message() << int{c.first} << "," << int{c.second});
    platform.SetByte(PolicyVariable::Setup, 0x609, c.first);
    platform.SetByte(PolicyVariable::Setup, 0x60B, c.second);
    ASSERT_EQ(Run(), EFI_SUCCESS);
    EXPECT_EQ(platform.Field(SaOptionBlockGuid, 0x1C, 1), c.combined);
    EXPECT_EQ(platform.Field(SaOptionBlockGuid, 0x1F, 1), 0x7Eu);
    EXPECT_EQ(platform.Field(SaSwitchBlockGuid, 0x1C, 4), Default(SaSwitchBlockGuid, 0x1C) | 1u);
  }
}

// A logo that was asked for but not found stores zeros, whereas a logo switched off leaves its
// address and size at their defaults. The update still succeeds and installs the PPI for the data
// file.
TEST_F(GraphicsPolicy, AMissingLogoLeavesTheLogoValuesZero) {
  Boot({RawFile(BoardDataFile, DataBytes())});
  ASSERT_EQ(Run(), EFI_SUCCESS);
  for (const uint16_t offset : {SaGraphicsLogoData, SaGraphicsLogoDataSize, SaGraphicsBlt, SaGraphicsBltSize,
                                SaGraphicsLogoHeight, SaGraphicsLogoWidth})
    EXPECT_EQ(Graphics(offset), 0u) << offset;
  EXPECT_NE(Graphics(SaGraphicsDataFile), 0u);
  EXPECT_EQ(GraphicsDataPpis().size(), 1u);
}

TEST_F(GraphicsPolicy, ALogoOfAnUnconvertibleDepthKeepsWhatTheConversionStored) {
  // Three pixels of 16 bits take 6 bytes, padded to 8, so two rows need the 16 data bytes given
  // here.
  const std::vector<uint8_t> sixteenBit = bmp_test::Bmp(3, 2, 16, {}, std::vector<uint8_t>(16, 0x11));
  Boot({RawFile(LogoBmpFileGuid, sixteenBit)});
  ASSERT_EQ(Run(), EFI_SUCCESS);
  EXPECT_EQ(Graphics(SaGraphicsBlt), 0u);
  // 3 * 2 * 4 = 24. Size, height and width are stored although the depth is refused, so a nonzero
  // BltSize doesn't mean that there is a buffer: SaGraphicsBlt stays 0.
  EXPECT_EQ(Graphics(SaGraphicsBltSize), 24u);
  EXPECT_EQ(Graphics(SaGraphicsLogoHeight), 2u);
  EXPECT_EQ(Graphics(SaGraphicsLogoWidth), 3u);
  EXPECT_EQ(platform.Field(SaOptionBlockGuid, 0x1F, 1), 0u) << "the update went on";
}

TEST_F(GraphicsPolicy, NoPoolForTheDescriptorStopsTheUpdate) {
  BootWithBothFiles();
  // Nonzero values for the two small blocks and the first option bit, so that a write to any of
  // them can be seen.
  platform.SetByte(PolicyVariable::Sa, 0x87, 1);
  platform.SetByte(PolicyVariable::Sa, 0x8A, 0x7E);
  platform.SetByte(PolicyVariable::Sa, 0x36, 1);
  platform::PeiCore& core = platform.Core();
  while (core.AllocatePages(4, 1) != 0) {
  }
  // Requests of 8 bytes are smaller than the 12-byte descriptor, so once they fail the descriptor
  // can't be allocated either.
  while (core.AllocatePool(8) != nullptr) {
  }
  EXPECT_EQ(Run(), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Graphics(SaGraphicsOptions) & 1u, 1u) << "the option bits are written first";
  // Both file addresses are stored before the descriptor is allocated and remain after the
  // failure. The BLT values and the two small blocks come later in the update and keep their
  // defaults.
  EXPECT_EQ(Graphics(SaGraphicsLogoData), AddressOf(FilePayload(LogoBmpFileGuid)));
  EXPECT_EQ(Graphics(SaGraphicsDataFile), AddressOf(FilePayload(BoardDataFile)));
  EXPECT_TRUE(GraphicsDataPpis().empty());
  for (const uint16_t offset : {SaGraphicsBlt, SaGraphicsBltSize, SaGraphicsLogoHeight, SaGraphicsLogoWidth})
    EXPECT_EQ(Graphics(offset), Default(SaGraphicsBlockGuid, offset)) << offset;
  EXPECT_EQ(platform.Field(SaSwitchBlockGuid, 0x1C, 4), Default(SaSwitchBlockGuid, 0x1C));
  // Indexes the default bytes directly because this field is one byte wide, while Default reads a
  // dword.
  EXPECT_EQ(platform.Field(SaOptionBlockGuid, 0x1F, 1), PolicyPlatform::DefaultBlock(SaOptionBlockGuid)[0x1F]);
}

TEST_F(GraphicsPolicy, AMissingGraphicsBlockLeavesTheOtherBlocksToTheirRows) {
  BootWithBothFiles();
  platform.SetByte(PolicyVariable::Sa, 0x8A, 0x7E);
  // Has to be taken before the block is hidden.
  const std::vector<uint8_t> before = platform.Block(SaGraphicsBlockGuid);
  platform.HideBlock(SaGraphicsBlockGuid);
  ASSERT_EQ(Run(), EFI_SUCCESS);
  EXPECT_EQ(platform.Field(SaOptionBlockGuid, 0x1F, 1), 0x7Eu);
  std::vector<uint8_t> after = platform.Block(SaGraphicsBlockGuid);
  // The comparison starts at 0x1C, behind the 28-byte block header, so it judges the policy fields
  // and not the header that identifies the block.
  EXPECT_TRUE(std::equal(before.begin() + 0x1C, before.end(), after.begin() + 0x1C));
}

}  // namespace
