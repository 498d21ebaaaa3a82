// The LZMA section handlers against sections made with liblzma's encoder, on the PEI core stand-in
// (the decoder's dictionary may come from its pages).
#include <gtest/gtest.h>

#include <vector>

#include "module/content/lzma_extraction.h"
#include "platform/board/lzma_payload.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"
#include "tests/module/content/lzma_section_builder.h"

namespace {

using platform::LzmaProperties;
using lzma_test::MakeSection;
using lzma_test::SampleData;

constexpr EFI_GUID OtherGuid = MakeGuid("A31280AD-481E-41B6-95E8-127F4C984779");

class LzmaSectionTest : public ::testing::Test {
 protected:
  LzmaSectionTest() : core(machine, Settings(0x01000000)), scope(machine) {}
  static platform::PeiCoreSettings Settings(uint32_t memorySize) {
    platform::PeiCoreSettings settings;
    settings.memorySize = memorySize;
    settings.hobListSize = 0x10000;
    return settings;
  }

  // Get-info, an output of the size it reports, decode; the decoded bytes or a failing status.
  EFI_STATUS Decode(const std::vector<uint8_t>& section, std::vector<uint8_t>* output) {
    uint32_t outputSize = 0, scratchSize = 0;
    uint16_t attributes = 0;
    const EFI_STATUS info = LzmaSectionGetInfo(section.data(), &outputSize, &scratchSize, &attributes);
    if (EFI_ERROR(info)) return info;
    output->assign(outputSize, 0xCC);
    std::vector<uint8_t> scratch(scratchSize, 0x5A);
    void* buffer = output->data();
    uint32_t authentication = 0xFFFFFFFF;
    const EFI_STATUS status = LzmaSectionDecode(section.data(), &buffer, scratch.data(), &authentication);
    EXPECT_EQ(buffer, output->data()) << "the caller's buffer stays where it is";
    if (!EFI_ERROR(status)) {
      EXPECT_EQ(authentication, 0u);
    }
    return status;
  }

  platform::Machine machine;
  platform::PeiCore core;
  platform::ActiveMachineScope scope;
};

TEST_F(LzmaSectionTest, BothHeaderFormsDecodeToTheEncodedBytes) {
  struct Case {
    size_t size;
    bool large;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{5000, false}, Case{70000, false}, Case{70000, true},
                       Case{300000, true}}) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, large form " << c.large);
    const std::vector<uint8_t> data = SampleData(c.size, static_cast<uint32_t>(c.size));
    const std::vector<uint8_t> section = MakeSection(platform::EncodeLzmaPayload(data), c.large, LzmaSectionGuid, 0x0003);

    uint32_t outputSize = 0, scratchSize = 0;
    uint16_t attributes = 0;
    ASSERT_EQ(LzmaSectionGetInfo(section.data(), &outputSize, &scratchSize, &attributes), EFI_SUCCESS);
    EXPECT_EQ(outputSize, c.size);
    EXPECT_EQ(scratchSize, 0x10000u);
    EXPECT_EQ(attributes, 0x0003);

    std::vector<uint8_t> output;
    ASSERT_EQ(Decode(section, &output), EFI_SUCCESS);
    EXPECT_EQ(output, data);
  }
}

TEST_F(LzmaSectionTest, DictionaryIsSizedFromTheOutputAndPagesGoBack) {
  // An encoder that announces 8 MiB: a small output costs the scratch alone, a larger one a block
  // of pages of its own size (not 8 MiB), which the decode gives back.
  LzmaProperties announced;
  announced.dictionary = 8u << 20;
  struct Case {
    size_t size;
    uint32_t pages;
  };
  for (const Case c : {Case{20000, 0}, Case{200000, 49}}) {
    SCOPED_TRACE(c.size);
    const size_t allocationsBefore = core.Records().pageAllocations.size();
    const std::vector<uint8_t> data = SampleData(c.size, 7);
    std::vector<uint8_t> output;
    ASSERT_EQ(Decode(MakeSection(platform::EncodeLzmaPayload(data, announced)), &output), EFI_SUCCESS);
    EXPECT_EQ(output, data);
    const auto& allocations = core.Records().pageAllocations;
    const auto& releases = core.Records().pageReleases;
    ASSERT_EQ(allocations.size() - allocationsBefore, c.pages == 0 ? 0u : 1u);
    if (c.pages == 0) continue;
    EXPECT_EQ(allocations.back().pages, c.pages);
    EXPECT_EQ(allocations.back().memoryType, EfiBootServicesData);
    ASSERT_FALSE(releases.empty());
    EXPECT_EQ(releases.back().address, allocations.back().address);
    EXPECT_EQ(releases.back().pages, c.pages);
    EXPECT_EQ(releases.back().status, EFI_SUCCESS);
  }
}

TEST_F(LzmaSectionTest, DecodingFailuresAreInvalidParameter) {
  const std::vector<uint8_t> data = SampleData(50000, 3);
  const std::vector<uint8_t> good = platform::EncodeLzmaPayload(data);

  std::vector<uint8_t> truncated(good.begin(), good.end() - 200);
  std::vector<uint8_t> wideContext = good;  // lc 4, lp 2: lc + lp = 6
  wideContext[0] = 4 + 9 * (2 + 5 * 2);
  // liblzma decodes lc + lp up to 4 only; lc 4, lp 1 would still fit the scratch's probability table.
  std::vector<uint8_t> beyondLiblzma = good;
  beyondLiblzma[0] = 4 + 9 * (1 + 5 * 2);
  std::vector<uint8_t> propertiesTooLarge = good;
  propertiesTooLarge[0] = 225;
  std::vector<uint8_t> corrupt = good;
  for (size_t i = 40; i < 80; ++i) corrupt[i] ^= 0xA5;
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 13 + 4);  // stream shorter than 5 bytes

  struct Case {
    const char* name;
    const std::vector<uint8_t>* payload;
  };
  for (const Case c : {Case{"truncated", &truncated}, Case{"lc+lp=6", &wideContext}, Case{"lc+lp=5", &beyondLiblzma},
                       Case{"properties 225", &propertiesTooLarge}, Case{"corrupt", &corrupt},
                       Case{"4 stream bytes", &headerOnly}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> output;
    EXPECT_EQ(Decode(MakeSection(*c.payload), &output), EFI_INVALID_PARAMETER);
  }
  // Whatever failed, the pages the decoder took went back.
  EXPECT_EQ(core.Records().pageAllocations.size(), core.Records().pageReleases.size());
}

TEST_F(LzmaSectionTest, DictionaryThatFitsNowhereFails) {
  // Permanent memory too small for the dictionary: the decode fails instead of writing anywhere.
  platform::Machine small;
  platform::PeiCore smallCore(small, Settings(0x00020000));
  platform::ActiveMachineScope smallScope(small);
  const std::vector<uint8_t> data = SampleData(200000, 9);
  std::vector<uint8_t> output;
  EXPECT_EQ(Decode(MakeSection(platform::EncodeLzmaPayload(data)), &output), EFI_INVALID_PARAMETER);
}

TEST_F(LzmaSectionTest, OtherSectionGuidLeavesTheOutputsAlone) {
  const std::vector<uint8_t> section = MakeSection(platform::EncodeLzmaPayload(SampleData(100)), false, OtherGuid);
  uint32_t outputSize = 0x11111111, scratchSize = 0x22222222, authentication = 0x33333333;
  uint16_t attributes = 0x4444;
  EXPECT_EQ(LzmaSectionGetInfo(section.data(), &outputSize, &scratchSize, &attributes), EFI_INVALID_PARAMETER);
  uint8_t byte = 0x55;
  void* buffer = &byte;
  std::vector<uint8_t> scratch(0x10000);
  EXPECT_EQ(LzmaSectionDecode(section.data(), &buffer, scratch.data(), &authentication), EFI_INVALID_PARAMETER);
  EXPECT_EQ(outputSize, 0x11111111u);
  EXPECT_EQ(scratchSize, 0x22222222u);
  EXPECT_EQ(attributes, 0x4444);
  EXPECT_EQ(authentication, 0x33333333u);
  EXPECT_EQ(buffer, &byte);
  EXPECT_EQ(byte, 0x55);
}

TEST_F(LzmaSectionTest, SizeOf4GiBOrUnknownIsUnsupported) {
  for (const uint64_t size : {uint64_t{0xFFFFFFFFFFFFFFFF}, uint64_t{0x100000000}}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> payload = platform::EncodeLzmaPayload(SampleData(64));
    lzma_test::PutLe(payload, 5, size, 8);
    const std::vector<uint8_t> section = MakeSection(payload);
    uint32_t outputSize = 7, scratchSize = 7;
    uint16_t attributes = 7;
    EXPECT_EQ(LzmaSectionGetInfo(section.data(), &outputSize, &scratchSize, &attributes), EFI_UNSUPPORTED);
    EXPECT_EQ(outputSize, 7u);
    // The decode handler refuses it too: its low 32 bits would overrun any buffer sized by get-info.
    std::vector<uint8_t> small(64, 0xCC);
    void* buffer = small.data();
    std::vector<uint8_t> scratch(0x10000);
    uint32_t authentication = 0;
    EXPECT_EQ(LzmaSectionDecode(section.data(), &buffer, scratch.data(), &authentication), EFI_UNSUPPORTED);
  }
}

TEST_F(LzmaSectionTest, SectionTooShortForTheLzmaHeaderIsRefused) {
  // Size fields that leave fewer than 13 payload bytes past the data offset, or end before it: the
  // payload size would underflow to nearly 4 GiB and the handlers would read past the section.
  const std::vector<uint8_t> payload = platform::EncodeLzmaPayload(SampleData(1000));
  struct Case {
    bool large;
    uint32_t size;
  };
  for (const Case c : {Case{false, 24 + 12}, Case{false, 10}, Case{false, 0}, Case{true, 28 + 12}, Case{true, 4}}) {
    SCOPED_TRACE(testing::Message() << "large " << c.large << " size " << c.size);
    std::vector<uint8_t> section = MakeSection(payload, c.large);
    lzma_test::PutLe(section, c.large ? 4 : 0, c.size, c.large ? 4 : 3);
    uint32_t outputSize = 0, scratchSize = 0;
    uint16_t attributes = 0;
    EXPECT_EQ(LzmaSectionGetInfo(section.data(), &outputSize, &scratchSize, &attributes), EFI_INVALID_PARAMETER);
    std::vector<uint8_t> output(1000);
    void* buffer = output.data();
    std::vector<uint8_t> scratch(0x10000);
    uint32_t authentication = 0;
    EXPECT_EQ(LzmaSectionDecode(section.data(), &buffer, scratch.data(), &authentication), EFI_INVALID_PARAMETER);
  }
  // Exactly the header and no stream: the section is long enough, the decoder finds no stream.
  std::vector<uint8_t> headerOnly(payload.begin(), payload.begin() + 13);
  std::vector<uint8_t> output;
  EXPECT_EQ(Decode(MakeSection(headerOnly), &output), EFI_INVALID_PARAMETER);
}

}  // namespace
