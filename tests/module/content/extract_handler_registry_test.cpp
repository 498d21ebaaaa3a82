// Registration of the LZMA handler pair in the registry HOB, on the PEI core stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/content/extract_handler_registry.h"
#include "module/content/lzma_extraction.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

using platform::GuidHobData;

// The GUIDs differ in Data1 alone, so each n stands for a distinct section kind: 0 gives 0x1000
// and 99 gives 0x1063.
EFI_GUID NumberedGuid(uint32_t n) {
  EFI_GUID guid = MakeGuid("00000000-6C3B-4B6E-9E0F-5A1D2C3B4A59");
  guid.Data1 = 0x1000 + n;
  return guid;
}

// The tests tell a foreign entry from the LZMA one by comparing the addresses of these two
// functions. They report success without writing any output.
EFI_STATUS EFIAPI OtherDecode(const void*, void**, void*, uint32_t*) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI OtherGetInfo(const void*, uint32_t*, uint32_t*, uint16_t*) { return EFI_SUCCESS; }

class ExtractHandlerRegistryTest : public ::testing::Test {
 protected:
  ExtractHandlerRegistryTest() : core(machine, Settings(0x10000)), scope(machine) {}
  static platform::PeiCoreSettings Settings(uint32_t hobListSize) {
    platform::PeiCoreSettings settings;
    settings.memorySize = 0x00400000;
    settings.hobListSize = hobListSize;
    return settings;
  }

  // Asks for instance 0, 1, 2 and so on until the core has no more; the first index without a HOB
  // is the count, and 0 means none at all.
  size_t HobCount(const EFI_GUID& guid) const {
    size_t n = 0;
    while (core.FindGuidHob(guid, n) != nullptr) ++n;
    return n;
  }

  // A registry put there by another module, holding the given number of other section kinds.
  ExtractHandlerRegistry* RegistryWithOthers(uint32_t others) {
    // The lookup creates the registry when the HOB list has none, so this works on a fresh core.
    // The returned pointer leads into the HOB itself, which lets a test see later what
    // registration wrote. The tables hold 16 entries, so others must not exceed 16.
    ExtractHandlerRegistry* registry = nullptr;
    EXPECT_EQ(FindExtractHandlerRegistry(&registry), EFI_SUCCESS);
    for (uint32_t i = 0; i < others; ++i) {
      registry->Guids[i] = NumberedGuid(i);
      registry->Decode[i] = OtherDecode;
      registry->GetInfo[i] = OtherGetInfo;
    }
    registry->Count = others;
    return registry;
  }

  // Declaration order matters: core is built on machine and scope comes last, so on teardown the
  // scope ends first and the machine outlives the core.
  platform::Machine machine;
  platform::PeiCore core;
  platform::ActiveMachineScope scope;
};

TEST_F(ExtractHandlerRegistryTest, FirstRegistrationCreatesRegistryAndAnnouncement) {
  ASSERT_EQ(RegisterLzmaExtraction(), EFI_SUCCESS);
  EFI_HOB_GUID_TYPE* hob = core.FindGuidHob(ExtractHandlerRegistryGuid);
  ASSERT_NE(hob, nullptr);
  // The 24-byte HOB header and 0x194 (404) bytes of data make 428, which rounds up to 432. The
  // data is a 0x14-byte head, 16 GUIDs of 16 bytes, then two tables of 16 four-byte addresses.
  EXPECT_EQ(hob->Header.HobLength, 24u + 0x194 + 4);  // the core rounds lengths to 8 bytes
  const uint8_t* data = GuidHobData(hob);
  // Reads by byte offset instead of through the struct, so a changed field order or padding in
  // ExtractHandlerRegistry fails here.
  const auto word = [&](size_t offset) {
    uint32_t value;
    std::memcpy(&value, data + offset, 4);
    return value;
  };
  EXPECT_EQ(std::memcmp(data, "PEHI", 4), 0);
  EXPECT_EQ(word(0x004), 1u);
  // The three table addresses are stored as 32-bit values pointing into the same HOB, at the
  // arrays that follow the head.
  EXPECT_EQ(word(0x008), reinterpret_cast<uintptr_t>(data + 0x014));
  EXPECT_EQ(word(0x00C), reinterpret_cast<uintptr_t>(data + 0x114));
  EXPECT_EQ(word(0x010), reinterpret_cast<uintptr_t>(data + 0x154));
  EXPECT_EQ(std::memcmp(data + 0x014, &LzmaSectionGuid, 16), 0);
  EXPECT_EQ(word(0x114), reinterpret_cast<uintptr_t>(&LzmaSectionDecode));
  EXPECT_EQ(word(0x154), reinterpret_cast<uintptr_t>(&LzmaSectionGetInfo));

  EFI_HOB_GUID_TYPE* announcement = core.FindGuidHob(LzmaSectionGuid);
  ASSERT_NE(announcement, nullptr);
  EXPECT_EQ(std::memcmp(GuidHobData(announcement), &LzmaSectionGuid, 16), 0);
  // 24 + 16 is 40, already a multiple of 8, so no padding is added. Being the last recorded HOB,
  // the announcement comes after the registry.
  EXPECT_EQ(core.Records().hobs.back().length, 24u + 16);
}

TEST_F(ExtractHandlerRegistryTest, SecondRegistrationRewritesItsEntryOnly) {
  // The others take slots 0 to 2, so the LZMA entry lands in slot 3.
  ExtractHandlerRegistry* registry = RegistryWithOthers(3);
  ASSERT_EQ(RegisterLzmaExtraction(), EFI_SUCCESS);
  ASSERT_EQ(registry->Count, 4u);
  // Someone overwrote the LZMA entry's handlers; registering again puts them back in place.
  registry->Decode[3] = OtherDecode;
  registry->GetInfo[3] = OtherGetInfo;
  ASSERT_EQ(RegisterLzmaExtraction(), EFI_SUCCESS);
  EXPECT_EQ(registry->Count, 4u);
  EXPECT_EQ(registry->Decode[3], &LzmaSectionDecode);
  EXPECT_EQ(registry->GetInfo[3], &LzmaSectionGetInfo);
  // The neighbouring entry and both HOB counts show that the repeat found its own entry by GUID
  // and neither appended nor announced again.
  EXPECT_EQ(registry->Decode[2], &OtherDecode);
  EXPECT_EQ(HobCount(ExtractHandlerRegistryGuid), 1u);
  EXPECT_EQ(HobCount(LzmaSectionGuid), 1u);
}

TEST_F(ExtractHandlerRegistryTest, CapacityIsSixteen) {
  // Fifteen others leave just slot 15 free, so the first registration fills the table exactly.
  ExtractHandlerRegistry* registry = RegistryWithOthers(15);
  ASSERT_EQ(RegisterLzmaExtraction(), EFI_SUCCESS);
  EXPECT_EQ(registry->Count, 16u);
  EXPECT_EQ(std::memcmp(&registry->Guids[15], &LzmaSectionGuid, 16), 0);

  core.FindGuidHob(LzmaSectionGuid)->Name = NumberedGuid(99);  // so that a new announcement would show
  // With slot 15 under a foreign GUID, the LZMA entry can no longer be found and registering would
  // need a seventeenth slot. It has to fail without touching the table or adding an announcement.
  registry->Guids[15] = NumberedGuid(15);
  registry->Decode[15] = OtherDecode;
  EXPECT_EQ(RegisterLzmaExtraction(), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(registry->Count, 16u);
  EXPECT_EQ(registry->Decode[15], &OtherDecode);
  EXPECT_EQ(HobCount(LzmaSectionGuid), 0u);
}

TEST_F(ExtractHandlerRegistryTest, CountBeyondCapacityIsFullNotARunPastTheTable) {
  ExtractHandlerRegistry* registry = RegistryWithOthers(16);
  // The search for an existing entry has to stop at 16 even when Count claims more, and the
  // refused registration leaves the odd Count as it found it.
  registry->Count = 0x40000000;
  EXPECT_EQ(RegisterLzmaExtraction(), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(registry->Count, 0x40000000u);
}

TEST_F(ExtractHandlerRegistryTest, MovedRegistryIsRepairedNotDuplicated) {
  ExtractHandlerRegistry* registry = RegistryWithOthers(2);
  // As left by a copy of the HOB list: the addresses still point into the old copy.
  registry->GuidTable = reinterpret_cast<EFI_GUID*>(0x00100014);
  // The three stale addresses are offsets 0x14, 0x114 and 0x154 from an old copy at 0x00100000,
  // matching the layout checked in the first test.
  registry->DecodeTable = reinterpret_cast<ExtractDecodeHandler*>(0x00100114);
  registry->GetInfoTable = reinterpret_cast<ExtractGetInfoHandler*>(0x00100154);
  ASSERT_EQ(RegisterLzmaExtraction(), EFI_SUCCESS);
  EXPECT_EQ(HobCount(ExtractHandlerRegistryGuid), 1u);
  EXPECT_EQ(registry->GuidTable, registry->Guids);
  EXPECT_EQ(registry->DecodeTable, registry->Decode);
  EXPECT_EQ(registry->GetInfoTable, registry->GetInfo);
  EXPECT_EQ(registry->Count, 3u);
  // The two entries that moved along keep slots 0 and 1, so the new one goes into slot 2 of the
  // array inside this HOB.
  EXPECT_EQ(registry->Decode[2], &LzmaSectionDecode);
}

TEST_F(ExtractHandlerRegistryTest, SameGuidWithoutSignatureIsPassedOver) {
  // The trace hub's debug record carries the registry's GUID; it must be neither used nor touched.
  std::vector<uint8_t> record(0x194, 0x00);
  // This record has the full registry size, so just the signature gives it away. The next one has
  // the right signature but 4 bytes of data, so the length has to be checked as well.
  record[0] = 'T';
  ASSERT_NE(core.AddGuidHob(ExtractHandlerRegistryGuid, record), nullptr);
  EFI_HOB_GUID_TYPE* short_record = core.AddGuidHob(ExtractHandlerRegistryGuid, std::vector<uint8_t>{'P', 'E', 'H', 'I'});
  ASSERT_NE(short_record, nullptr);
  ASSERT_EQ(RegisterLzmaExtraction(), EFI_SUCCESS);
  ASSERT_EQ(HobCount(ExtractHandlerRegistryGuid), 3u);
  const uint8_t* first = GuidHobData(core.FindGuidHob(ExtractHandlerRegistryGuid, 0));
  EXPECT_EQ(std::vector<uint8_t>(first, first + record.size()), record);
  // Instances come in list order: the two foreign records are 0 and 1, and the registry made by
  // the registration is 2.
  const uint8_t* made = GuidHobData(core.FindGuidHob(ExtractHandlerRegistryGuid, 2));
  EXPECT_EQ(std::memcmp(made, "PEHI", 4), 0);
}

TEST(ExtractHandlerRegistryFullHobList, NoRoomForTheRegistryIsOutOfResources) {
  platform::Machine machine;
  platform::PeiCoreSettings settings;
  settings.memorySize = 0x00400000;
  // 256 bytes cannot hold the 432-byte registry HOB. The fixture's list is far larger, so this
  // test builds its own core.
  settings.hobListSize = 0x100;
  platform::PeiCore core(machine, settings);
  platform::ActiveMachineScope scope(machine);
  // A non-null start value shows that the failing lookup itself sets the pointer to null.
  ExtractHandlerRegistry* registry = reinterpret_cast<ExtractHandlerRegistry*>(0x1234);
  EXPECT_EQ(FindExtractHandlerRegistry(&registry), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(registry, nullptr);
  EXPECT_EQ(RegisterLzmaExtraction(), EFI_OUT_OF_RESOURCES);
  // Without a registry there must be no announcement either, since it would promise a handler that
  // nobody can look up.
  EXPECT_EQ(core.FindGuidHob(LzmaSectionGuid), nullptr);
}

}  // namespace
