// The embedded default board: every variable at the size the module reads it with, the values
// that the default boot's outcome depends on, and the processor the cache set-up sizes itself by.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/board/default_logo.h"
#include "platform/board/default_board.h"
#include "platform/board/default_variable_values.h"
#include "platform/board/pcd_tokens.h"
#include "platform/board/variable_names.h"

namespace platform {
namespace {

class DefaultBoardTest : public ::testing::Test {
 protected:
  const BoardDescription board = DefaultBoard();

  uint32_t Value(std::string_view variable, uint32_t offset, unsigned width) const {
    const BoardVariable* stored = board.FindVariable(std::string(variable));
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) value |= uint32_t{stored->bytes.at(offset + i)} << (8 * i);
    return value;
  }
};

TEST_F(DefaultBoardTest, HoldsEveryCatalogueVariableAtItsReadSizeUnderItsVendorGuid) {
  ASSERT_EQ(board.variables.size(), std::size(VariableCatalogue));
  for (const auto& entry : VariableCatalogue) {
    SCOPED_TRACE(entry.name);
    const BoardVariable* stored = board.FindVariable(std::string(entry.name));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->bytes.size(), entry.readSize);
    EXPECT_EQ(std::memcmp(&stored->vendor, &entry.vendor, sizeof(EFI_GUID)), 0);
  }
  EXPECT_EQ(board.FindVariable("Setup")->bytes.size(), 3600u);
  EXPECT_EQ(board.FindVariable("NV_SIO0_LD1")->bytes.size(), 3u);
}

TEST_F(DefaultBoardTest, StoresEachDefaultLittleEndianAtItsOffset) {
  for (const auto& row : VariableDefaults) {
    SCOPED_TRACE(::testing::Message() << row.variable << "+" << row.offset);
    EXPECT_EQ(Value(row.variable, row.offset, row.width), row.value);
  }
  EXPECT_EQ(Value("CpuSetup", 0x17, 4), 6000u);
  EXPECT_EQ(board.FindVariable("CpuSetup")->bytes.at(0x17), 0x70);  // 6000 = 0x1770, low byte first
}

// A full-configuration boot that succeeds everywhere: no crash-log capture, the standard policy
// level, the hook accepted, the policy gate open, nothing left out, no serial decode opened.
TEST_F(DefaultBoardTest, GivesTheBootThatTheOutcomesRelyOn) {
  EXPECT_EQ(board.bootMode, 0u);
  EXPECT_EQ(board.triggerStatus, 0u);
  EXPECT_TRUE(board.absent.empty());
  EXPECT_TRUE(board.mmio.empty());
  EXPECT_EQ(Value("Setup", 0x2E, 1), 1u);
  EXPECT_EQ(Value("Setup", 0x6FA, 1), 0u);
  // Pad list 0 (kind 1) names two pads of group 4; the other lists are off.
  EXPECT_EQ(Value("Setup", 0x6C, 1), 1u);
  EXPECT_EQ(Value("Setup", 0x79, 1), 1u);
  EXPECT_EQ(Value("Setup", 0x80, 1), 2u);
  for (unsigned k = 1; k < 4; ++k) EXPECT_EQ(Value("Setup", 0x6C + k, 1), 0u) << "pad list " << k;
  EXPECT_EQ(board.pcds.at(205), 0u);
  EXPECT_EQ(board.pcds.at(192), 1u);
  EXPECT_EQ(Value("SiSetup", 0x01, 1), 0u);  // no trace-hub buffer in the cache map
  for (const char* sio : {"NV_SIO0_LD0", "NV_SIO0_LD1", "NV_SIO0_LD2"}) EXPECT_EQ(Value(sio, 0, 1), 0u) << sio;
}

TEST_F(DefaultBoardTest, GivesEveryTokenOfTheTableAValueOfItsWidth) {
  for (const auto& token : PcdTokens) {
    SCOPED_TRACE(token.token);
    if (token.width == PcdWidth::Pointer) {
      EXPECT_EQ(board.pcdBuffers.at(token.token).size(), sizeof(EFI_GUID));
      continue;
    }
    ASSERT_TRUE(board.pcds.count(token.token));
    EXPECT_LE(board.pcds.at(token.token), PcdWidthMax(token.width));
  }
  EXPECT_EQ(std::memcmp(board.pcdBuffers.at(278).data(), &DefaultGraphicsDataFileGuid, sizeof(EFI_GUID)), 0);
}

TEST_F(DefaultBoardTest, ReportsAnAtomClassProcessor) {
  const CpuidLeaf& leaf1 = board.cpuid.at(1);
  EXPECT_EQ((leaf1.eax >> 8) & 0xF, 6u);        // family 6
  EXPECT_NE(leaf1.edx & (1u << 12), 0u);         // MTRRs present
  EXPECT_GE(board.cpuid.at(0x80000000).eax, 0x80000008u);
  EXPECT_EQ(board.cpuid.at(0x80000008).eax & 0xFF, 39u);  // physical address width
  EXPECT_EQ(board.msrs.at(0x35) & 0xFFFF, 4u);   // logical processors
  const uint64_t platformInfo = board.msrs.at(0xCE);
  const uint64_t maxNonTurbo = (platformInfo >> 8) & 0xFF;
  EXPECT_LT((platformInfo >> 40) & 0xFF, maxNonTurbo);  // efficiency below the base ratio
  for (unsigned core = 0; core < 8; ++core)
    EXPECT_GE((board.msrs.at(0x1AD) >> (8 * core)) & 0xFF, maxNonTurbo) << "turbo ratio " << core;
}

TEST(VariableNames, ShortNamesAndCatalogueNamesBothResolve) {
  const std::pair<const char*, const char*> cases[] = {
      {"Setup", "Setup"},   {"Pch", "PchSetup"},       {"Sa", "SaSetup"},         {"Cpu", "CpuSetup"},
      {"Me", "MeSetup"},    {"Si", "SiSetup"},         {"SiSetup", "SiSetup"},    {"MeSetup", "MeSetup"},
      {"EmmcSetup", "EmmcSetup"}, {"NV_SIO0_LD2", "NV_SIO0_LD2"},
  };
  for (const auto& [given, stored] : cases) {
    const CatalogueVariable* entry = ResolveVariableName(given);
    ASSERT_NE(entry, nullptr) << given;
    EXPECT_EQ(entry->name, stored);
  }
  for (const char* unknown : {"", "setup", "PCH", "Emmc", "NV_SIO0_LD3"}) EXPECT_EQ(ResolveVariableName(unknown), nullptr);
}

}  // namespace
}  // namespace platform
