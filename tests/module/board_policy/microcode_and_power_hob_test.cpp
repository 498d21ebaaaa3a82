// UpdateMicrocodeAndPowerHob: the power HOB from the processor's registers, the patch recorded in
// CpuOptionBlock and the two dynamic settings, the provider's offer, and another module's HOB.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "microcode_fixture.h"
#include "module/pi/cpu_power_info_hob.h"

namespace {

using namespace microcode_test;
using platform::MicrocodeUpdate;

// The first update is for another processor, so the search has to pass it to reach the second.
// Their data sizes differ (0x400 and 0x7D0), so a recorded size also tells which of the two was
// chosen.
const std::vector<MicrocodeUpdate> FittingSecond = {Update(OtherSignature, PlatformBit, 0x400),
                                                    Update(Signature, PlatformBit, 0x7D0)};
// This must stay below FittingSecond: both are initialized at run time, in order of definition
// within this file, and the offset is computed from the list's contents. The first update starts
// at 0x48 + 24 = 0x60 in the volume, and the second follows it, rounded up to 16 bytes.
const uint32_t SecondAddress = MicrocodeVolumeAddress + UpdateOffset(FittingSecond, 1);
const uint32_t SecondSize = MicrocodeHeaderSize + 0x7D0;

// Copies the HOB from its generic header on, so an index into the result is an offset from the
// start of the HOB. The number of bytes copied is the constant, not the length in the HOB's
// header. A size check on the result therefore tells only whether the HOB was found, and an empty
// result means it was not.
std::vector<uint8_t> HobBytes(MicrocodePlatform& platform) {
  const EFI_HOB_GUID_TYPE* hob = platform.Policy().Core().FindGuidHob(CpuPowerInfoHobGuid);
  if (hob == nullptr) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(hob);
  return {bytes, bytes + CpuPowerInfoHobLength};
}

TEST(CpuPowerInfoHob, FieldsComeFromThePowerRegisters) {
  struct Case {
    const char* name;
    uint64_t msr610, msr614, msr1ad, msr601;
    uint32_t ecx;
    // Index 0 stands for offset 0x18, the first byte behind the 8-byte HOB header and the 16-byte
    // GUID. Rows that list fewer than 23 values expect 0 in the rest, because aggregate
    // initialization zeroes them.
    std::array<uint8_t, 0x2F - 0x18> expected;  // bytes 0x18 to 0x2E; 0x28-0x2D are not compared
  };
  // In the first row, exponent 3 in msr614 gives 1 << 3 = 0x08, and bits 19-16 give 0x0A. The
  // upper dword of msr610, 0x8050, loses its bit 15 and leaves 0x0050; the low word 0x8030
  // likewise leaves 0x0030, and bits 23-17 of 0x00148030 give 0x0A. The six low bytes of msr1ad
  // follow in order, then 12 bits of msr601 (0x190), and last bit 25 of ecx. The unit is kept in
  // one byte, so exponent 7 gives 0x80 and exponent 8 shifts the bit out.
  const Case cases[] = {
      {"the default board's registers", 0x0000805000148030, 0x00000000000A0003, 0x181818181A1A1C1C, 0x190,
       0x47D8E3BF,
       {1, 0x08, 0x0A, 0x50, 0x00, 0x30, 0x00, 0x0A, 0x1C, 0x1C, 0x1A, 0x1A, 0x18, 0x18, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 1}},
      // Fields keep to their bits: every register all ones.
      {"all ones", ~0ull, ~0ull, ~0ull, ~0ull, 0xFFFFFFFF,
       {1, 0x00, 0x0F, 0xFF, 0x7F, 0xFF, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 0, 0, 1}},
      {"power unit exponent 7", 0, 0x7, 0, 0, 0, {1, 0x80}},
      {"power unit exponent 8 leaves 0", 0, 0x8, 0, 0, 0, {1, 0x00}},
      {"AES bit clear, its neighbours set", 0, 0, 0x0000FFFFFFFFFFFF, 0xF000, ~(1u << 25),
       {1, 0x01, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A volume without updates yields no patch, which leaves the power HOB as the subject here.
    // Each case builds its own platform, so no register value carries over to the next.
    MicrocodePlatform platform(VolumeBytes({}));
    platform.Policy().SetMsr(MsrPackagePowerLimit, c.msr610);
    platform.Policy().SetMsr(MsrPackagePowerSku, c.msr614);
    platform.Policy().SetMsr(MsrTurboRatioLimit, c.msr1ad);
    platform.Policy().SetMsr(MsrVrCurrentConfig, c.msr601);
    // Replaces the leaf 1 values set by the fixture's constructor, so it has to come after
    // construction and before the step runs.
    platform.Policy().Machine().SetCpuid(1, Signature, 0, c.ecx, 0);
    platform.UpdateMicrocodeAndPowerHob();
    const std::vector<uint8_t> hob = HobBytes(platform);
    ASSERT_EQ(hob.size(), CpuPowerInfoHobLength);
    EXPECT_EQ(hob[0], EFI_HOB_TYPE_GUID_EXTENSION);
    for (uint32_t at = 0x18; at < CpuPowerInfoHobLength; ++at) {
      // The table's zeros for these offsets are placeholders that keep the value for 0x2E at index
      // 22; they are not expectations.
      if (at >= CpuPowerInfoUnwritten && at < CpuPowerInfoUnwritten + CpuPowerInfoUnwrittenSize) continue;
      EXPECT_EQ(hob[at], c.expected[at - 0x18]) << "byte " << std::hex << at;
    }
  }
}

TEST(CpuPowerInfoHob, AFullHobListLeavesItOutAndTheStepGoesOn) {
  MicrocodePlatform platform(VolumeBytes(FittingSecond));
  // Fill the list until not even a data-less GUID HOB fits: the 48 bytes of the power HOB cannot.
  constexpr EFI_GUID Filler = MakeGuid("0F111E50-0000-4000-8000-000000000001");
  // Sizes go from large to small, each repeated until it is refused. Ending with size 0 matters:
  // stopping at 0x10 could leave room for a smaller HOB, and the list would not be proven full.
  for (const uint32_t size : {0x1000u, 0x100u, 0x10u, 0u})
    while (platform.Policy().Core().AddGuidHob(Filler, size) != nullptr) {
    }
  platform.UpdateMicrocodeAndPowerHob();
  EXPECT_TRUE(HobBytes(platform).empty());
  EXPECT_EQ(platform.Token(MicrocodeAddressToken), SecondAddress);
  EXPECT_EQ(platform.Policy().Field(CpuOptionBlockGuid, CpuOptionMicrocodeAddress, 4), SecondAddress);
}

TEST(MicrocodeAndPowerHob, RecordsThePatchInTheBlockAndBothSettings) {
  MicrocodePlatform platform(VolumeBytes(FittingSecond));
  // With all ones in the upper half beforehand, a step that wrote only the low 4 bytes of the
  // address would be caught by the check for 0 below.
  platform.Policy().PresetDword(CpuOptionBlockGuid, CpuOptionMicrocodeAddress + 4, 0xFFFFFFFF);
  platform.UpdateMicrocodeAndPowerHob();
  EXPECT_EQ(platform.Policy().Field(CpuOptionBlockGuid, CpuOptionMicrocodeAddress, 4), SecondAddress);
  EXPECT_EQ(platform.Policy().Field(CpuOptionBlockGuid, CpuOptionMicrocodeAddress + 4, 4), 0u) << "upper half";
  EXPECT_EQ(platform.Policy().Field(CpuOptionBlockGuid, CpuOptionMicrocodeSize, 4), SecondSize);
  EXPECT_EQ(platform.Token(MicrocodeAddressToken), SecondAddress);
  EXPECT_EQ(platform.Token(MicrocodeSizeToken), SecondSize);
  // Address first, then size, each through the token space of the microcode settings.
  const auto& writes = platform.Policy().Pcds().Writes();
  // Has to be an ASSERT, since the lines below index both entries.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].token, MicrocodeAddressToken);
  EXPECT_EQ(writes[1].token, MicrocodeSizeToken);
  for (const auto& w : writes) {
    ASSERT_TRUE(w.tokenSpace.has_value());
    EXPECT_EQ(std::memcmp(&*w.tokenSpace, &MicrocodePcdTokenSpaceGuid, 16), 0);
  }
  // Nothing but CpuOptionBlock changes in either table.
  EXPECT_EQ(platform.Policy().ChangedBlocks(PolicyStage::PostMem), std::vector<std::string>{"CpuOptionBlock"});
  EXPECT_TRUE(platform.Policy().ChangedBlocks(PolicyStage::PreMem).empty());
}

// A data size of 0 in the header means the fixed first-format length, so the step has to record
// 0x800 rather than a size computed from that 0.
TEST(MicrocodeAndPowerHob, AFirstFormatPatchIsRecordedAs0x800Bytes) {
  MicrocodePlatform platform(VolumeBytes({Update(Signature, PlatformBit, 0)}));
  platform.UpdateMicrocodeAndPowerHob();
  EXPECT_EQ(platform.Policy().Field(CpuOptionBlockGuid, CpuOptionMicrocodeSize, 4), 0x800u);
  EXPECT_EQ(platform.Token(MicrocodeSizeToken), 0x800u);
}

// Without a patch the block and both settings keep what they held.
TEST(MicrocodeAndPowerHob, NoPatchWritesNothing) {
  // The empty vector puts no content into the flash window at all; the other entry is a
  // well-formed volume whose only update is for another processor.
  const std::vector<std::vector<uint8_t>> volumes = {{}, VolumeBytes({Update(OtherSignature, PlatformBit)})};
  for (const std::vector<uint8_t>& volume : volumes) {
    MicrocodePlatform platform(volume);
    const std::vector<uint8_t> before = platform.Policy().Block(CpuOptionBlockGuid);
    platform.UpdateMicrocodeAndPowerHob();
    EXPECT_EQ(platform.Policy().Block(CpuOptionBlockGuid), before);
    EXPECT_TRUE(platform.Policy().Pcds().Writes().empty());
    // PresetToken is wider than 32 bits, so no patch address could be mistaken for it.
    EXPECT_EQ(platform.Token(MicrocodeAddressToken), PresetToken);
    EXPECT_EQ(HobBytes(platform).size(), CpuPowerInfoHobLength) << "the power HOB does not depend on a patch";
  }
}

// Block and settings are written independently: a missing block must not end the step before the
// settings are reached.
TEST(MicrocodeAndPowerHob, WithoutCpuOptionBlockTheSettingsAreStillWritten) {
  MicrocodePlatform platform(VolumeBytes(FittingSecond));
  platform.Policy().HideBlock(CpuOptionBlockGuid);
  platform.UpdateMicrocodeAndPowerHob();
  platform.Policy().HideBlock(CpuOptionBlockGuid);
  EXPECT_EQ(platform.Token(MicrocodeAddressToken), SecondAddress);
  EXPECT_EQ(platform.Token(MicrocodeSizeToken), SecondSize);
  EXPECT_TRUE(platform.Policy().ChangedBlocks(PolicyStage::PostMem).empty());
}

TEST(MicrocodeAndPowerHob, WithoutThePiPcdPpiTheBlockIsStillWritten) {
  Options options;
  // Only the PPI is left out. The fixture still presets both tokens, so the address token can be
  // read back and must hold its preset value.
  options.piPcdPpi = false;
  MicrocodePlatform platform(VolumeBytes(FittingSecond), options);
  platform.UpdateMicrocodeAndPowerHob();
  EXPECT_EQ(platform.Policy().Field(CpuOptionBlockGuid, CpuOptionMicrocodeAddress, 4), SecondAddress);
  EXPECT_EQ(platform.Token(MicrocodeAddressToken), PresetToken);
}

// The provider's offer replaces the volume's patch only when it succeeds with a real signature.
TEST(MicrocodeAndPowerHob, TheProvidersPatchWinsWhenItHasASignature) {
  // The provider's update lies in the volume too, as the first update (whose signature is another
  // processor's: the provider chose it, the search would not have).
  const uint32_t firstAddress = MicrocodeVolumeAddress + UpdateOffset(FittingSecond, 0);
  const uint32_t firstSize = MicrocodeHeaderSize + 0x400;
  struct Case {
    const char* name;
    EFI_STATUS status;
    uint32_t patch;
    std::optional<uint32_t> signature;  // written over the offered update's signature
    uint32_t expected;
    uint32_t expectedSize;
  };
  // The second update fits in every row, so a refused offer shows as SecondAddress rather than as
  // no patch. Erased flash reads as ones, so the last row is refused for the same reason as the
  // signature of all ones.
  const Case cases[] = {
      {"offer taken", EFI_SUCCESS, firstAddress, std::nullopt, firstAddress, firstSize},
      {"provider fails", EFI_NOT_FOUND, firstAddress, std::nullopt, SecondAddress, SecondSize},
      {"offer of address 0", EFI_SUCCESS, 0, std::nullopt, SecondAddress, SecondSize},
      {"signature all ones", EFI_SUCCESS, firstAddress, 0xFFFFFFFF, SecondAddress, SecondSize},
      {"signature 0", EFI_SUCCESS, firstAddress, 0, SecondAddress, SecondSize},
      {"offer in erased flash", EFI_SUCCESS, MicrocodeVolumeAddress + 0x20000, std::nullopt, SecondAddress, SecondSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> volume = VolumeBytes(FittingSecond);
    // This tests whether a signature was given, not its value, so the row with signature 0 is
    // written too. The change must precede construction, because the platform takes its own copy
    // of the bytes.
    if (c.signature) Put32(volume, UpdateOffset(FittingSecond, 0) + MicrocodeSignatureOffset, *c.signature);
    Options options;
    options.provider = true;
    options.answer = {true, c.status, c.patch};
    MicrocodePlatform platform(volume, options);
    platform.UpdateMicrocodeAndPowerHob();
    // The provider is asked exactly once in each case, even though the volume already holds a
    // fitting patch.
    ASSERT_EQ(platform.Provider().Calls().size(), 1u);
    EXPECT_EQ(platform.Provider().Calls()[0].regionBase, 0xFF111100u);
    EXPECT_EQ(platform.Provider().Calls()[0].regionSize, 0x20000u);
    EXPECT_EQ(platform.Token(MicrocodeAddressToken), c.expected);
    EXPECT_EQ(platform.Token(MicrocodeSizeToken), c.expectedSize);
  }
}

// The search finds nothing here, so the result can come only from the offer. The offered update
// has data size 0, which shows that the 0x800 rule holds for a provider's patch as well.
TEST(MicrocodeAndPowerHob, TheProvidersPatchStandsInForAMissingOne) {
  Options options;
  options.provider = true;
  std::vector<uint8_t> volume = VolumeBytes({Update(OtherSignature, PlatformBit, 0)});
  options.answer = {true, EFI_SUCCESS, MicrocodeVolumeAddress + UpdateOffset({Update(OtherSignature, PlatformBit, 0)}, 0)};
  MicrocodePlatform platform(volume, options);
  platform.UpdateMicrocodeAndPowerHob();
  EXPECT_EQ(platform.Token(MicrocodeAddressToken), options.answer.patch);
  EXPECT_EQ(platform.Token(MicrocodeSizeToken), 0x800u);
}

// The other module's byte has no destination: reading it changes no block, whether the HOB has a
// data byte or none at all.
TEST(MicrocodeAndPowerHob, ThePolicyByteGoesNowhere) {
  const std::vector<std::vector<uint8_t>> datas = {{0x5A, 1, 2, 3}, {}};
  for (const std::vector<uint8_t>& data : datas) {
    SCOPED_TRACE(data.size());
    // No update fits, so the step has no patch to record in CpuOptionBlock, and any changed block
    // would have to come from the other module's byte.
    MicrocodePlatform platform(VolumeBytes({Update(OtherSignature, PlatformBit)}));
    ASSERT_NE(platform.Policy().Core().AddGuidHob(PolicyByteHobGuid, data), nullptr);
    // Counted after the other module's HOB is added, so the one further HOB expected below is the
    // step's own.
    const size_t hobs = platform.Policy().Core().Hobs().size();
    platform.UpdateMicrocodeAndPowerHob();
    EXPECT_TRUE(platform.Policy().ChangedBlocks(PolicyStage::PostMem).empty());
    EXPECT_TRUE(platform.Policy().ChangedBlocks(PolicyStage::PreMem).empty());
    EXPECT_EQ(platform.Policy().Core().Hobs().size(), hobs + 1) << "only the power HOB is added";
  }
}

}  // namespace
