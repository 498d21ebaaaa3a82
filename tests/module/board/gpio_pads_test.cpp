// ConfigurePad, ReadPadConfig, ReadPadInput, ReadPadLevel and the unlock record, on a table-A PCH
// whose communities are plain register files.
#include <gtest/gtest.h>

#include "module/board/gpio_pads.h"
#include "module/board/gpio_unlock_hob.h"
#include "tests/module/board/gpio_platform.h"

namespace {

using gpio_test::GpioPlatform;
using gpio_test::PadA0_18;
using gpio_test::PadA11_70;
using gpio_test::PadA4_5;
using gpio_test::PadA9_3;
using gpio_test::TestPad;
using gpio_test::Window;

class ConfigurePadTest : public ::testing::Test {
 protected:
  EFI_STATUS Configure(const TestPad& pad, uint32_t word0, uint32_t word1) {
    gpio.StartRecording();
    return gpio.Run([&] { return ConfigurePad(PadRef{pad.ref}, PadConfig{word0, word1}); });
  }
  GpioPlatform gpio;
};

TEST_F(ConfigurePadTest, WritesEveryGivenFieldAndKeepsTheRest) {
  const TestPad& pad = PadA4_5;
  gpio.SetDw0(pad, 0x400000F0);  // reset code 1, and bits no field covers
  gpio.SetDw1(pad, 0xFFFFFFFF);
  // Bit 0 belongs to pad 0, which shares these registers, and must survive when bit 5 is cleared.
  gpio.SetReg(pad.port, pad.gpe, pad.bit | 1);
  gpio.SetReg(pad.port, pad.nmi, pad.bit | 1);
  gpio.SetReg(pad.port, pad.smi, pad.bit | 1);
  // Native 2, driver-owned, input only, inverted, output high, I/O APIC, input event 1, reset
  // domain 0x05; termination 3, raw-input override on.
  EXPECT_EQ(Configure(pad, 0x0538EDE5, 0x00006007), EFI_SUCCESS);

  // The F0 from before stays and the record adds the rest: reset code 2 in bits 30-31 (0x05 is
  // value 2 plus the given bit), raw-input override in bit 28, event 1 in bit 25, inversion in bit
  // 23, I/O APIC in bit 20, mode 2 in bit 11, output buffer off in bit 8 and output high in bit 0.
  EXPECT_EQ(gpio.Dw0(pad), 0x929009F1u);
  // Termination 3 is written to bits 10 to 13, so the ones in bits 12 and 13 are cleared and the
  // rest of the register is kept.
  EXPECT_EQ(gpio.Dw1(pad), 0xFFFFCFFFu);
  EXPECT_TRUE(gpio.HostOwnBit(pad));
  // Routing given without SCI, NMI or SMI: the pad's enables are cleared, the neighbours' kept.
  EXPECT_EQ(gpio.Reg(pad.port, pad.gpe), 1u);
  EXPECT_EQ(gpio.Reg(pad.port, pad.nmi), 1u);
  EXPECT_EQ(gpio.Reg(pad.port, pad.smi), 1u);
  EXPECT_EQ(gpio.Sequence(), (std::vector<std::string>{
                                 "write FD6A06B0=929009F1", "write FD6A06B4=FFFFCFFF", "write FD6A00C4=00000020",
                                 "write FD6A0164=00000001", "write FD6A01E4=00000001", "write FD6A01A4=00000001"}));
  // The lock field, bits 9 to 12 of word 1, is zero in 0x6007, so there is no unlock to record.
  EXPECT_FALSE(gpio.UnlockEntries().has_value());
}

TEST_F(ConfigurePadTest, AllZeroRecordChangesNoBitAndRecordsNothing) {
  const TestPad& pad = PadA4_5;
  const uint16_t registers[] = {pad.dw0, pad.dw1(), pad.hostOwn, pad.gpe, pad.nmi, pad.smi};
  // The mixed pattern reveals wrongly set bits as well as wrongly cleared ones. Writing the same
  // value back would still pass, as the window writes are not checked here.
  for (uint16_t offset : registers) gpio.SetReg(pad.port, offset, 0xA5A5A5A5);
  gpio.LockConfig(pad);
  gpio.LockOutput(pad);
  EXPECT_EQ(Configure(pad, 0, 0), EFI_SUCCESS);
  for (uint16_t offset : registers) EXPECT_EQ(gpio.Reg(pad.port, offset), 0xA5A5A5A5u) << std::hex << offset;
  EXPECT_TRUE(gpio.LockMessages().empty());
  EXPECT_FALSE(gpio.UnlockEntries().has_value());
}

TEST_F(ConfigurePadTest, RefusedPadsAndRecordsWriteNothing) {
  struct Case {
    const char* what;
    uint32_t pad;
    uint32_t owner;  // ownership field of PadA4_5
    uint32_t word0, word1;
    EFI_STATUS status;
  };
  const Case cases[] = {
      {"pad 24 of a 24-pad group", 0x07040018, 0, 0x01, 0, EFI_UNSUPPORTED},
      {"chipset code of another series", 0x05040005, 0, 0x01, 0, EFI_UNSUPPORTED},
      {"group past the table", 0x07120000, 0, 0x01, 0, EFI_UNSUPPORTED},
      {"owned by ACPI", PadA4_5.ref, 1, 0x01, 0, EFI_UNSUPPORTED},
      {"owned by another agent", PadA4_5.ref, 2, 0x01, 0, EFI_UNSUPPORTED},
      {"owned by another agent (3)", PadA4_5.ref, 3, 0x01, 0, EFI_UNSUPPORTED},
      {"SCI with the default lock", PadA4_5.ref, 0, 0x48001, 0, EFI_INVALID_PARAMETER},
      {"SCI with the configuration locked", PadA4_5.ref, 0, 0x48001, 0x200, EFI_INVALID_PARAMETER},
      {"SCI with only bit 10 of the lock field", PadA4_5.ref, 0, 0x48001, 0x400, EFI_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GpioPlatform platform;
    platform.SetOwner(PadA4_5, c.owner);
    platform.StartRecording();
    EXPECT_EQ(platform.Run([&] { return ConfigurePad(PadRef{c.pad}, PadConfig{c.word0, c.word1}); }), c.status);
    EXPECT_TRUE(platform.WindowWrites().empty());
    EXPECT_TRUE(platform.LockMessages().empty());
    EXPECT_FALSE(platform.UnlockEntries().has_value());
  }
}

TEST_F(ConfigurePadTest, SciRoutingWithTheConfigurationUnlockedIsEnabledAndRecorded) {
  EXPECT_EQ(Configure(PadA4_5, 0x48001, 0x600), EFI_SUCCESS);
  // GPIO mode is value 0 and adds no bit, which leaves the SCI routing bit alone in DW0.
  EXPECT_EQ(gpio.Dw0(PadA4_5), 1u << 19);
  EXPECT_EQ(gpio.Reg(PadA4_5.port, PadA4_5.gpe), PadA4_5.bit);
  const auto entries = gpio.UnlockEntries();
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ((*entries)[4].ConfigUnlockMask, PadA4_5.bit);  // groups 0-3 have one entry each
  EXPECT_EQ((*entries)[4].OutputUnlockMask, 0u);
}

TEST_F(ConfigurePadTest, SmiRoutingMakesThePadDriverOwnedWhateverTheRecordSays) {
  gpio.SetReg(PadA4_5.port, PadA4_5.hostOwn, 0);
  // 0x20 is the given bit of host ownership without the driver value 0x40. The record thus asks
  // for ACPI, and the SMI routing overrides it.
  EXPECT_EQ(Configure(PadA4_5, 0x28000 | 0x20, 0), EFI_SUCCESS);  // routing SMI, host ownership ACPI
  EXPECT_TRUE(gpio.HostOwnBit(PadA4_5));
  EXPECT_EQ(gpio.Reg(PadA4_5.port, PadA4_5.smi), PadA4_5.bit);

  // The pad is still driver-owned with its SMI enable set from the call above; with no routing in
  // the record, the ACPI request now takes effect.
  EXPECT_EQ(Configure(PadA4_5, 0x20, 0), EFI_SUCCESS);  // ACPI, no routing given
  EXPECT_FALSE(gpio.HostOwnBit(PadA4_5));
  EXPECT_EQ(gpio.Reg(PadA4_5.port, PadA4_5.smi), PadA4_5.bit);  // routing not given: left as it was
}

TEST_F(ConfigurePadTest, RoutingTheGroupCannotGiveFailsAfterTheEarlierSteps) {
  // Group 0 has a GPE-enable register but no NMI or SMI enable. The lock code asks for an unlock,
  // which is recorded only when every step got through.
  for (const uint32_t routing : {0x18000u, 0x28000u}) {
    SCOPED_TRACE(routing);
    GpioPlatform platform;
    platform.StartRecording();
    const PadConfig config{routing | 0x61, 0x600};
    EXPECT_EQ(platform.Run([&] { return ConfigurePad(PadRef{PadA0_18.ref}, config); }), EFI_UNSUPPORTED);
    std::vector<uint32_t> written;
    for (const auto& write : platform.WindowWrites()) written.push_back(write.address);
    EXPECT_EQ(written, (std::vector<uint32_t>{Window(0x6E, PadA0_18.dw0), Window(0x6E, PadA0_18.dw1()),
                                              Window(0x6E, PadA0_18.hostOwn), Window(0x6E, PadA0_18.gpe)}));
    EXPECT_TRUE(platform.HostOwnBit(PadA0_18));
    EXPECT_FALSE(platform.UnlockEntries().has_value());
  }
  // A group without a GPE-enable register passes the SCI step over.
  EXPECT_EQ(Configure(PadA11_70, 0x48001, 0x600), EFI_SUCCESS);
  EXPECT_EQ(gpio.Dw0(PadA11_70), 1u << 19);
}

TEST_F(ConfigurePadTest, ResetDomainTheGroupCannotTakeLeavesTheReset) {
  struct Case {
    const TestPad* pad;
    uint32_t value;      // record bits 24-31
    uint32_t codeAfter;  // DW0 bits 30-31, from code 2 before
  };
  const Case cases[] = {
      {&PadA4_5, 0x07, 2},  // rejected outside 0x0709: kept
      {&PadA4_5, 0x09, 2},  // no such value: kept
      {&PadA4_5, 0x01, 0},
      {&PadA9_3, 0x07, 0},
      {&PadA9_3, 0x01, 3},
      {&PadA9_3, 0x0B, 2},  // no such value: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pad->ref << " value " << c.value);
    GpioPlatform platform;
    platform.SetDw0(*c.pad, 0x80000000);
    EXPECT_EQ(platform.Run([&] { return ConfigurePad(PadRef{c.pad->ref}, PadConfig{c.value << 24 | 0x03, 0}); }), EFI_SUCCESS);
    EXPECT_EQ(platform.Dw0(*c.pad), c.codeAfter << 30 | 0x400) << "the mode is written either way";
  }
}

TEST_F(ConfigurePadTest, LockCodeDecidesWhatStaysUnlocked) {
  struct Case {
    const char* what;
    uint32_t word0;
    uint32_t code;
    bool hob;
    uint32_t configMask, outputMask;
  };
  const uint32_t bit = PadA11_70.bit;
  const uint32_t gpioOutput = 0x01 | 0x280;  // GPIO mode, output only, inversion not given
  const Case cases[] = {
      {"default", 0x01, 0x0, false, 0, 0},
      {"locked", 0x01, 0x1, false, 0, 0},
      {"both locked", 0x01, 0x5, false, 0, 0},
      {"configuration unlocked", 0x01, 0x3, true, bit, 0},
      {"output unlocked", 0x01, 0xC, true, 0, bit},
      {"both unlocked", 0x01, 0xF, true, bit, bit},
      {"GPIO output, configuration locked", gpioOutput, 0x1, true, 0, bit},
      {"GPIO output, default locks", gpioOutput, 0x0, false, 0, 0},
      {"GPIO output, output locked", gpioOutput, 0x5, false, 0, 0},
      {"native output, configuration locked", 0x03 | 0x280, 0x1, false, 0, 0},
      {"GPIO output with inversion given", gpioOutput | 0x400, 0x1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GpioPlatform platform;
    EXPECT_EQ(platform.Run([&] { return ConfigurePad(PadRef{PadA11_70.ref}, PadConfig{c.word0, c.code << 9}); }), EFI_SUCCESS);
    const auto entries = platform.UnlockEntries();
    ASSERT_EQ(entries.has_value(), c.hob);
    if (!c.hob) continue;
    ASSERT_EQ(entries->size(), 20u);
    // Group 11, register index 2: eleven one-entry groups before it, then r.
    for (size_t i = 0; i < entries->size(); ++i) {
      EXPECT_EQ((*entries)[i].ConfigUnlockMask, i == 13 ? c.configMask : 0u) << i;
      EXPECT_EQ((*entries)[i].OutputUnlockMask, i == 13 ? c.outputMask : 0u) << i;
    }
  }
}

TEST(RecordPadUnlock, OneHobForEveryPadItsSizeByTheTable) {
  struct Case {
    uint16_t deviceId;
    uint32_t pad;
    uint32_t entries;
    uint32_t entry;  // of the pad
  };
  const Case cases[] = {
      {gpio_test::DeviceIdFamily4D80, 0x07110013, 20, 19},
      {gpio_test::DeviceIdFamily3880, 0x07100005, 19, 18},
      {gpio_test::DeviceIdOther, 0x05100053, 22, 16 + 2},  // group 16 has 84 pads; pad 83 is r 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceId);
    GpioPlatform gpio(c.deviceId);
    EXPECT_EQ(gpio.Run([&] { return RecordPadUnlock(PadRef{c.pad}, 0x3); }), EFI_SUCCESS);
    EXPECT_EQ(gpio.Run([&] { return RecordPadUnlock(PadRef{c.pad & 0xFFFF0000}, 0xC); }), EFI_SUCCESS);
    EXPECT_EQ(gpio.UnlockHobCount(), 1u);
    const auto entries = gpio.UnlockEntries();
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), c.entries);
    const uint32_t firstOfGroup = c.entry - ((c.pad & 0x1FF) >> 5);
    EXPECT_EQ((*entries)[c.entry].ConfigUnlockMask, 1u << (c.pad & 0x1F));
    EXPECT_EQ((*entries)[firstOfGroup].OutputUnlockMask, 1u);
  }
}

TEST(ReadPadConfig, ReportsTheRegistersAsARecord) {
  GpioPlatform gpio;
  const TestPad& pad = PadA4_5;
  gpio.SetDw0(pad, 0x54901503);  // as in the translation test, routed to the I/O APIC
  gpio.SetDw1(pad, 7u << 10);
  gpio.SetReg(pad.port, pad.hostOwn, pad.bit);
  gpio.LockConfig(pad);
  PadConfig config{0x12345678, 0xFFFFFFFF};
  EXPECT_EQ(gpio.Run([&] { return ReadPadConfig(PadRef{pad.ref}, &config); }), EFI_SUCCESS);
  EXPECT_EQ(config.Word0, 0x0358EDEBu);
  EXPECT_EQ(config.Word1, 0xFFC07A0Fu);

  // Handed back unchanged, the record leaves the pad as it was: a pad locked since keeps its lock.
  gpio.StartRecording();
  EXPECT_EQ(gpio.Run([&] { return ConfigurePad(PadRef{pad.ref}, config); }), EFI_SUCCESS);
  EXPECT_EQ(gpio.Dw0(pad), 0x54901503u);
  EXPECT_EQ(gpio.Dw1(pad), 7u << 10);

  GpioPlatform other;
  other.SetOwner(PadA4_5, 1);
  PadConfig untouched{1, 2};
  EXPECT_EQ(other.Run([&] { return ReadPadConfig(PadRef{PadA4_5.ref}, &untouched); }), EFI_UNSUPPORTED);
  EXPECT_EQ(other.Run([&] { return ReadPadConfig(PadRef{0x07040018}, &untouched); }), EFI_UNSUPPORTED);
  EXPECT_EQ(untouched.Word0, 1u);
  EXPECT_EQ(untouched.Word1, 2u);
}

TEST(ReadPadInput, InputStateOfAHostOwnedPad) {
  struct Case {
    uint32_t pad;
    uint32_t owner;
    uint32_t dw0;
    EFI_STATUS status;
    uint32_t level;  // 0xAA: not written
  };
  const Case cases[] = {
      {PadA4_5.ref, 0, 0x00000002, EFI_SUCCESS, 1},
      {PadA4_5.ref, 0, 0xFFFFFFFD, EFI_SUCCESS, 0},
      {PadA4_5.ref, 1, 0x00000002, EFI_UNSUPPORTED, 0xAA},
      {0x07040018, 0, 0x00000002, EFI_INVALID_PARAMETER, 0xAA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pad << " owner " << c.owner << " DW0 " << c.dw0);
    GpioPlatform gpio;
    gpio.SetOwner(PadA4_5, c.owner);
    gpio.SetDw0(PadA4_5, c.dw0);
    uint32_t level = 0xAA;
    EXPECT_EQ(gpio.Run([&] { return ReadPadInput(PadRef{c.pad}, &level); }), c.status);
    EXPECT_EQ(level, c.level);
  }
}

TEST(ReadPadLevel, DrivenLevelOfAnOutputOnlyPadInputLevelOfAnyOther) {
  struct Case {
    uint32_t dw0;
    bool level;
  };
  const Case cases[] = {
      {0x201, true},  {0x202, false},  // output only: bit 0
      {0x001, false}, {0x002, true},   // both buffers on: bit 1
      {0x101, false}, {0x102, true},   // input only
      {0x301, false}, {0x302, true},   // both off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.dw0);
    GpioPlatform gpio;
    gpio.SetDw0(PadA4_5, c.dw0);
    EXPECT_EQ(gpio.Run([] { return ReadPadLevel(BoardPadRef{0x00050704}); }) == TRUE, c.level);
  }
  GpioPlatform gpio;
  gpio.SetDw0(PadA4_5, 0x3);
  gpio.SetOwner(PadA4_5, 2);
  EXPECT_EQ(gpio.Run([] { return ReadPadLevel(BoardPadRef{0x00050704}); }), FALSE);
  EXPECT_EQ(gpio.Run([] { return ReadPadLevel(BoardPadRef{0x00180704}); }), FALSE);  // pad 24 of 24
}

}  // namespace
