// The HDA controller at 0:31:3 and the functions the board describes itself: their headers, the
// subsystem register the board firmware writes, and capability lists laid out as given, broken
// ones included.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Reads and writes PCI configuration space through the machine to check the HDA controller and the
// functions a board describes. An address is the ECAM base plus the function's offset in that
// window plus the register. Settings go into InstallChipset first, and the registers are then
// compared with what the settings asked for, including contradictory ones. Descriptions that
// cannot be laid out are tested without a machine, by comparing the text of the reported problem.
constexpr uint32_t Config(const PciLocation& at, uint16_t reg) { return PciEcamWindow::Base + at.WindowOffset() + reg; }

TEST(HdaControllerTest, PresentByDefaultWithAWritableSubsystemRegister) {
  {
    Machine machine;
    const Chipset chipset = InstallChipset(machine);
    ASSERT_NE(chipset.hda, nullptr);
    EXPECT_EQ(machine.MemRead(Config(HdaController::Location, 0), AccessWidth::Dword), 0x4DC88086u);
    EXPECT_EQ(machine.MemRead(Config(HdaController::Location, 0x0A), AccessWidth::Word), 0x0403u);
    EXPECT_EQ(machine.MemRead(Config(HdaController::Location, 0x2C), AccessWidth::Dword), 0u);
    machine.MemWrite(Config(HdaController::Location, 0x2C), AccessWidth::Dword, 0x72708086);
    // The address is the enable bit 0x80000000, device 31 << 11 = 0xF800, function 3 << 8 = 0x300
    // and register 0x2C. Reading the value written through ECAM shows that both paths reach the
    // same register.
    machine.IoWrite(0xCF8, AccessWidth::Dword, 0x8000FB2C);  // 0:31.3 register 0x2C, the other path
    EXPECT_EQ(machine.IoRead(0xCFC, AccessWidth::Dword), 0x72708086u);
    EXPECT_TRUE(machine.GuestErrors().Empty());
  }
  {
    Machine machine;
    ChipsetSettings settings;
    settings.hda.present = false;
    // An absent controller leaves a null pointer in the chipset, and its vendor ID reads as all
    // ones, as on a bus where no device answers.
    EXPECT_EQ(InstallChipset(machine, settings).hda, nullptr);
    EXPECT_EQ(machine.MemRead(Config(HdaController::Location, 0), AccessWidth::Word), 0xFFFFu);
  }
}

// Builds a valid bridge at 0:29.1 around the given list. Header type 0x81 is layout 1 with the
// multi-function bit 0x80. Status and capability pointer keep their defaults, which follow the
// list; a test that wants a contradiction sets them afterwards.
BoardPciFunctionSettings Bridge(std::vector<PciCapability> chain) {
  BoardPciFunctionSettings s;
  s.device = 29;
  s.function = 1;
  s.deviceId = 0x4DB9;
  s.classRevision = 0x06040001;
  s.headerType = 0x81;
  s.capabilities = std::move(chain);
  return s;
}

TEST(BoardPciFunctionTest, LaysTheHeaderAndTheCapabilityListAsGiven) {
  Machine machine;
  ChipsetSettings settings;
  // A list that loops back from 0x60 to 0x40: the model keeps it so.
  settings.boardFunctions.push_back(Bridge({{0x40, 0x01, 0x50}, {0x50, 0x0D, 0x60}, {0x60, 0x10, 0x40}}));
  const Chipset chipset = InstallChipset(machine, settings);
  ASSERT_EQ(chipset.boardFunctions.size(), 1u);
  const PciLocation at(PciBus(0), PciDeviceNumber(29), PciFunctionNumber(1));
  EXPECT_EQ(machine.MemRead(Config(at, 0), AccessWidth::Dword), 0x4DB98086u);
  EXPECT_EQ(machine.MemRead(Config(at, 0x06), AccessWidth::Word), 0x0010u);  // capability list
  EXPECT_EQ(machine.MemRead(Config(at, 0x0E), AccessWidth::Byte), 0x81u);
  EXPECT_EQ(machine.MemRead(Config(at, 0x34), AccessWidth::Byte), 0x40u);
  // The low byte is the capability ID and the high byte the offset of the next entry, so {0x40,
  // 0x01, 0x50} reads as 0x5001. The last entry's next is 0x40, which closes the loop.
  EXPECT_EQ(machine.MemRead(Config(at, 0x40), AccessWidth::Word), 0x5001u);
  EXPECT_EQ(machine.MemRead(Config(at, 0x50), AccessWidth::Word), 0x600Du);
  EXPECT_EQ(machine.MemRead(Config(at, 0x60), AccessWidth::Word), 0x4010u);
  // 0x54 is the second dword of the 0x0D capability at 0x50, where a bridge keeps its subsystem
  // IDs. In this header layout 0x2C holds something else, so the two writes must not affect each
  // other.
  machine.MemWrite(Config(at, 0x54), AccessWidth::Dword, 0x72708086);
  machine.MemWrite(Config(at, 0x2C), AccessWidth::Dword, 0x12345678);  // prefetchable base, upper half
  EXPECT_EQ(machine.MemRead(Config(at, 0x54), AccessWidth::Dword), 0x72708086u);
  EXPECT_EQ(machine.MemRead(Config(at, 0x2C), AccessWidth::Dword), 0x12345678u);
  // Must come before the write to 0x50, which is meant to record a guest error.
  EXPECT_TRUE(machine.GuestErrors().Empty());
  machine.MemWrite(Config(at, 0x50), AccessWidth::Word, 0x0000);  // capability headers are read-only
  EXPECT_EQ(machine.MemRead(Config(at, 0x50), AccessWidth::Word), 0x600Du);
  EXPECT_FALSE(machine.GuestErrors().Empty());
}

TEST(BoardPciFunctionTest, StatusAndPointerMayContradictTheList) {
  Machine machine;
  ChipsetSettings settings;
  // The list has one entry at 0x40, but the status hides it and the pointer names 0x44. The given
  // values must win over those derived from the list.
  BoardPciFunctionSettings s = Bridge({{0x40, 0x0D, 0}});
  s.status = 0;
  s.capabilityPointer = 0x44;
  s.headerType = 2;  // a CardBus layout keeps its pointer at 0x14
  settings.boardFunctions.push_back(s);
  InstallChipset(machine, settings);
  const PciLocation at(PciBus(0), PciDeviceNumber(29), PciFunctionNumber(1));
  EXPECT_EQ(machine.MemRead(Config(at, 0x06), AccessWidth::Word), 0u);
  EXPECT_EQ(machine.MemRead(Config(at, 0x14), AccessWidth::Byte), 0x44u);
}

TEST(BoardPciFunctionTest, ListsThatCannotBeLaidOutAreRefused) {
  // A null problem marks a list that is accepted. The 0x0D capability takes 8 bytes: at 0xFC it
  // would end at 0x103, and at 0x40 it covers 0x44, where the next row's second entry starts.
  const struct {
    std::vector<PciCapability> chain;
    const char* problem;
  } cases[] = {
      {{{0x42, 0x01, 0}}, "capability at 0x42 is not dword aligned"},
      {{{0xFC, 0x0D, 0}}, "capability 0x0d at 0xfc runs past 0xFF"},
      {{{0x40, 0x0D, 0}, {0x44, 0x01, 0}}, "capabilities at 0x40 and 0x44 overlap"},
      {{{0x08, 0x01, 0}}, "capability at 0x08 overlaps the header register at 0x08"},
      {{{0x34, 0x01, 0}}, "capability at 0x34 overlaps the capability pointer"},
      // Clear of the modelled registers, but the 64-byte header is the header's all the same.
      {{{0x38, 0x0D, 0}}, "capability at 0x38 lies in the header (0x00 to 0x3F); entries start at 0x40"},
      {{{0x40, 0x0D, 0}}, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> problem = BoardPciFunctionProblem(Bridge(c.chain));
    if (c.problem == nullptr)
      EXPECT_EQ(problem, std::nullopt);
    else
      EXPECT_EQ(problem, std::optional<std::string>(c.problem));
  }
  // An empty list is fine, so the device number is the only thing left to refuse; PCI has 5 bits
  // for it, 0 to 31.
  BoardPciFunctionSettings s = Bridge({});
  s.device = 32;
  EXPECT_EQ(BoardPciFunctionProblem(s), std::optional<std::string>("device 32 is larger than 31"));
}

}  // namespace
}  // namespace platform
