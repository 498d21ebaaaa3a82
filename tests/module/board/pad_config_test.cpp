// The translation of PadConfig records into DW0 and DW1 bits and back, with the reset-domain codes
// that differ for group 0x0709. Pure computations: no hardware.
#include <gtest/gtest.h>

#include <random>

#include "module/board/board_early_init.h"
#include "module/board/pad_config.h"

namespace {

constexpr uint32_t SpecialGroup = 0x0709;
constexpr uint32_t OtherGroup = 0x0704;

struct WriteCase {
  const char* what;
  uint32_t word0, word1;
  uint32_t dw0Mask, dw0Value, dw1Mask, dw1Value;
};

TEST(PadConfigTranslation, EachFieldReplacesItsOwnBits) {
  const WriteCase cases[] = {
      {"nothing given", 0, 0, 0, 0, 0, 0},
      {"mode GPIO", 0x01, 0, 0x1C00, 0, 0, 0},
      {"mode native 1", 0x03, 0, 0x1C00, 0x0400, 0, 0},
      {"mode native 7", 0x0F, 0, 0x1C00, 0x1C00, 0, 0},
      {"mode bit 4 is not translated", 0x11, 0, 0x1C00, 0, 0, 0},
      {"bit 4 alone gives no mode", 0x10, 0, 0, 0, 0, 0},
      {"both buffers on", 0x080, 0, 0x300, 0, 0, 0},
      {"input only", 0x180, 0, 0x300, 0x100, 0, 0},
      {"output only", 0x280, 0, 0x300, 0x200, 0, 0},
      {"both buffers off", 0x380, 0, 0x300, 0x300, 0, 0},
      {"not inverted", 0x400, 0, 1u << 23, 0, 0, 0},
      {"inverted", 0xC00, 0, 1u << 23, 1u << 23, 0, 0},
      {"output low", 0x2000, 0, 1, 0, 0, 0},
      {"output high", 0x6000, 0, 1, 1, 0, 0},
      {"no routing", 0x08000, 0, 0x1E0000, 0, 0, 0},
      {"NMI", 0x18000, 0, 0x1E0000, 1u << 17, 0, 0},
      {"SMI", 0x28000, 0, 0x1E0000, 1u << 18, 0, 0},
      {"SCI", 0x48000, 0, 0x1E0000, 1u << 19, 0, 0},
      {"I/O APIC", 0x88000, 0, 0x1E0000, 1u << 20, 0, 0},
      {"input event 1", 0x300000, 0, 0x6000000, 1u << 25, 0, 0},
      {"input event 3", 0x700000, 0, 0x6000000, 0x6000000, 0, 0},
      {"reset domain 0x05", 0x05000000, 0, 0xC0000000, 0x80000000, 0, 0},
      {"raw override off", 0, 0x2000, 1u << 28, 0, 0, 0},
      {"raw override on", 0, 0x6000, 1u << 28, 1u << 28, 0, 0},
      {"termination 0", 0, 0x01, 0, 0, 0x3C00, 0},
      {"termination 5", 0, 0x0B, 0, 0, 0x3C00, 5u << 10},
      {"termination 15", 0, 0x1F, 0, 0, 0x3C00, 0x3C00},
      {"lock fields touch no pad register", 0, 0x1E00, 0, 0, 0, 0},
      {"untranslated bits", 0x00801000, 0xFFFF81E0, 0, 0, 0, 0},
      {"the Setup-listed pads' record", SetupPadListConfig.Word0, SetupPadListConfig.Word1,
       0xC01E1F00, 0x80000200, 0x3C00, 0},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PadRegisterChange change = PadConfigToRegisters({c.word0, c.word1}, OtherGroup);
    EXPECT_EQ(change.Dw0Mask, c.dw0Mask);
    EXPECT_EQ(change.Dw0Value, c.dw0Value);
    EXPECT_EQ(change.Dw1Mask, c.dw1Mask);
    EXPECT_EQ(change.Dw1Value, c.dw1Value);
  }
}

struct ResetCase {
  uint32_t group;
  uint32_t value;
  int code;  // -1: rejected
};

TEST(PadConfigTranslation, ResetDomainCodesDependOnTheGroup) {
  const ResetCase cases[] = {
      {SpecialGroup, 0x01, 3}, {SpecialGroup, 0x03, 1}, {SpecialGroup, 0x05, 2}, {SpecialGroup, 0x07, 0},
      {SpecialGroup, 0x09, -1}, {SpecialGroup, 0x02, -1},
      {OtherGroup, 0x01, 0},   {OtherGroup, 0x03, 1},   {OtherGroup, 0x05, 2},   {OtherGroup, 0x07, -1},
      {OtherGroup, 0x41, -1},  {OtherGroup, 0xC5, -1},  {0x0509, 0x07, -1},  // 0x0509 is not 0x0709
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "group " << c.group << " value " << c.value);
    uint32_t code = 0xAA;
    const EFI_STATUS status = ResetDomainToHardware(c.group, c.value, &code);
    EXPECT_EQ(status, c.code < 0 ? EFI_INVALID_PARAMETER : EFI_SUCCESS);
    EXPECT_EQ(code, c.code < 0 ? 0xAAu : static_cast<uint32_t>(c.code));

    // In a record, a rejected value leaves the reset domain out of the change altogether.
    const PadRegisterChange change = PadConfigToRegisters({c.value << 24 | 0x01, 0}, c.group);
    EXPECT_EQ(change.Dw0Mask, c.code < 0 ? 0x1C00u : 0xC0001C00u);
    EXPECT_EQ(change.Dw0Value, c.code < 0 ? 0u : static_cast<uint32_t>(c.code) << 30);
  }
  // Bits 30-31 of the record alone do not give a reset domain.
  EXPECT_EQ(PadConfigToRegisters({0xC0000000, 0}, OtherGroup).Dw0Mask, 0u);

  const uint32_t readBack[] = {0x07, 0x03, 0x05, 0x01};
  for (uint32_t code = 0; code < 4; ++code) EXPECT_EQ(ResetDomainFromHardware(code), readBack[code]) << code;
}

TEST(PadConfigTranslation, RegistersReadBackAsARecord) {
  // Native 5, output buffer off, inverted, driving 1, seeing 1, SCI, input event 2, raw override,
  // reset code 1, termination 7; driver-owned, configuration locked, output unlocked.
  const PadRegisterState state{0x54881503, 7u << 10, true, true, false};
  const PadConfig config = PadConfigFromRegisters(state, 0xFFFFFFFF);
  EXPECT_EQ(config.Word0, 0x0354EDEBu);
  EXPECT_EQ(config.Word1, 0xFFC07A0Fu);  // bits 22-31 as the caller had them

  // Input buffer off: the inversion bit is not reported. ACPI-owned, both locks set.
  const PadRegisterState inputOff{0x80800202, 0, false, true, true};
  const PadConfig off = PadConfigFromRegisters(inputOff, 0);
  EXPECT_EQ(off.Word0, 0x0510A2A1u);
  EXPECT_EQ(off.Word1, 0x00002A01u);
}

// Reading a pad and writing the record back reproduces every translated bit, except where the
// record form cannot say it: the inversion of a pad whose input buffer is off, and the reset codes
// outside group 0x0709, where the read table's values mean other codes: code 0 reads as 0x07,
// which those groups cannot take (the reset domain stays as it is), and code 3 reads as 0x01,
// which there writes code 0.
TEST(PadConfigTranslation, ReadThenWriteReproducesTheRegisters) {
  constexpr uint32_t Dw0Translated = 0xD69E1F01;  // bits 0, 8-12, 17-20, 23, 25-26, 28, 30-31
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    const uint32_t dw0 = random();
    const uint32_t dw1 = random();
    const uint32_t group = i % 2 == 0 ? SpecialGroup : OtherGroup;
    SCOPED_TRACE(testing::Message() << std::hex << "DW0 " << dw0 << " DW1 " << dw1 << " group " << group);
    const PadConfig config = PadConfigFromRegisters({dw0, dw1, false, false, false}, 0);
    const PadRegisterChange change = PadConfigToRegisters(config, group);

    uint32_t expectedMask = Dw0Translated;
    uint32_t expectedValue = dw0 & Dw0Translated;
    if ((dw0 & (1u << 9)) != 0) expectedMask &= ~(1u << 23);
    if (group == OtherGroup && (dw0 >> 30) == 0) expectedMask &= ~0xC0000000u;
    if (group == OtherGroup && (dw0 >> 30) == 3) expectedValue &= ~0xC0000000u;
    EXPECT_EQ(change.Dw0Mask, expectedMask);
    EXPECT_EQ(change.Dw0Value, expectedValue & expectedMask);
    EXPECT_EQ(change.Dw1Mask, 0x3C00u);
    EXPECT_EQ(change.Dw1Value, dw1 & 0x3C00u);
  }
}

}  // namespace
