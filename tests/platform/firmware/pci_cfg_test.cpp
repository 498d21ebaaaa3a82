// The PEI core's PCI configuration PPI: its accesses are the guest's own cycles through the
// memory-mapped window, so they land in the access log and on the function model that the
// module's direct ECAM accesses reach.
#include <gtest/gtest.h>

#include "platform/firmware/pci_cfg_ppi.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Checks the PCI configuration PPI against a small function model placed at device 22, function 3.
// The fixture attaches the model and installs the PPI, whose interface the tests then take from
// the core's services table. Results are compared from three sides: the caller's buffer, the
// register in the model and the machine's access log. The SSID and EXT registers start at zero and
// keep the bits written to them, which the write tests rely on.
constexpr PciRegister Registers[] = {
    {0x00, AccessWidth::Word, 0x8086, 0x0000, "VID"},
    {0x02, AccessWidth::Word, 0x5A84, 0x0000, "DID"},
    {0x2C, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "SSID"},
    {0x104, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "EXT"},
};
constexpr PciLocation Function{PciBus(0), PciDeviceNumber(22), PciFunctionNumber(3)};

class PciCfgTest : public ::testing::Test {
 protected:
  PciCfgTest() : core(machine), scope(machine) {
    machine.Pci().Attach(Function, function);
    ppi.Install(core);
  }
  // Follows the services table pointer on each use, so it is valid only once ppi.Install has run.
  const EFI_PEI_PCI_CFG2_PPI& Cfg() const { return *core.ServicesTable().PciCfg; }
  // The window offset gives 32 KiB to each device and 4 KiB to each function: device 22, function
  // 3 starts at 22 * 0x8000 + 3 * 0x1000 = 0xB3000.
  static uint32_t Ecam(uint16_t reg) { return PciEcamWindow::Base + Function.WindowOffset() + reg; }

  Machine machine;
  PeiCore core;
  ActiveMachineScope scope;
  PciFunction function{"hda", Registers};
  PciCfgPpi ppi{machine};
};

TEST_F(PciCfgTest, ReadAndWriteGoThroughTheWindowAtEveryWidth) {
  ASSERT_EQ(&Cfg(), ppi.Interface());
  EXPECT_EQ(Cfg().Segment, 0);
  struct Case {
    EFI_PEI_PCI_CFG_PPI_WIDTH width;
    uint32_t reg;
    AccessWidth access;
    uint32_t value;
  };
  // The 16-bit and 8-bit rows address parts of the 32-bit register at 0x2C. Register 0x104 lies
  // above 0xFF and so needs the extended register part of the PPI address.
  const Case cases[] = {{EfiPeiPciCfgWidthUint32, 0x2C, AccessWidth::Dword, 0x72708086},
                        {EfiPeiPciCfgWidthUint16, 0x2E, AccessWidth::Word, 0x1234},
                        {EfiPeiPciCfgWidthUint8, 0x2D, AccessWidth::Byte, 0xA5},
                        {EfiPeiPciCfgWidthUint32, 0x104, AccessWidth::Dword, 0xCAFEF00D}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reg);
    // Emptied for each row, so that the two entries expected below belong to this row alone.
    machine.Log().Clear();
    const uint64_t address = EfiPeiPciCfgAddress(0, 22, 3, c.reg);
    uint32_t value = c.value;
    ASSERT_EQ(Cfg().Write(core.ServicesLocation(), &Cfg(), c.width, address, &value), EFI_SUCCESS);
    // This look through the memory map adds no log entry; the log still holds just the PPI's write
    // and read.
    EXPECT_EQ(machine.Memory().Read(Ecam(static_cast<uint16_t>(c.reg)), c.access), c.value) << "same register via ECAM";
    uint32_t back = 0xFFFFFFFF;
    ASSERT_EQ(Cfg().Read(core.ServicesLocation(), &Cfg(), c.width, address, &back), EFI_SUCCESS);
    // Narrow reads leave the upper bytes of back at all ones, so only the bytes of this width are
    // compared.
    EXPECT_EQ(back & AllOnes(c.access), c.value);
    const std::vector<AccessRecord> log = machine.Log().Entries();
    ASSERT_EQ(log.size(), 2u);
    for (const AccessRecord& record : log) {
      EXPECT_EQ(record.kind, AccessKind::Memory);
      EXPECT_EQ(record.address, Ecam(static_cast<uint16_t>(c.reg)));
      EXPECT_EQ(record.width, c.access);
      EXPECT_EQ(record.value, c.value);
    }
    EXPECT_EQ(log[0].direction, AccessDirection::Write);
    EXPECT_EQ(log[1].direction, AccessDirection::Read);
  }
  // A read that is narrower than the buffer writes only its own bytes.
  uint32_t buffer = 0xFFFFFFFF;
  ASSERT_EQ(Cfg().Read(core.ServicesLocation(), &Cfg(), EfiPeiPciCfgWidthUint16, EfiPeiPciCfgAddress(0, 22, 3, 0), &buffer),
            EFI_SUCCESS);
  // The vendor ID 0x8086 fills the two low bytes and the two high bytes keep their 0xFFFF.
  EXPECT_EQ(buffer, 0xFFFF8086u);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(PciCfgTest, AbsentFunctionReadsAllOnesWithoutError) {
  // Starts at 0, so the all-ones result must have come from the read.
  uint16_t vendor = 0;
  EXPECT_EQ(Cfg().Read(core.ServicesLocation(), &Cfg(), EfiPeiPciCfgWidthUint16, EfiPeiPciCfgAddress(0, 22, 4, 0), &vendor),
            EFI_SUCCESS);
  EXPECT_EQ(vendor, 0xFFFF);
  // No function is attached at function 4, yet the cycle still takes place: 0xC0000000 + 22 *
  // 0x8000 + 4 * 0x1000 = 0xC00B4000.
  EXPECT_EQ(machine.Log().Count({AccessKind::Memory, AccessDirection::Read, uint64_t{0xC00B4000}, {}}), 1u);
}

TEST_F(PciCfgTest, ModifyClearsThenSetsInOneReadAndOneWrite) {
  function.Poke(0x2C, AccessWidth::Dword, 0xFFFF0000);
  // Clearing comes first: 0xFFFF0000 & ~0xF0F00000 = 0x0F0F0000, and setting 0x00000F0F then gives
  // 0x0F0F0F0F.
  uint32_t set = 0x00000F0F, clear = 0xF0F00000;
  ASSERT_EQ(Cfg().Modify(core.ServicesLocation(), &Cfg(), EfiPeiPciCfgWidthUint32, EfiPeiPciCfgAddress(0, 22, 3, 0x2C),
                         &set, &clear),
            EFI_SUCCESS);
  EXPECT_EQ(function.Peek(0x2C, AccessWidth::Dword), 0x0F0F0F0Fu);
  EXPECT_EQ(machine.Log().Count({AccessKind::Memory, AccessDirection::Read, uint64_t{Ecam(0x2C)}, {}}), 1u);
  EXPECT_EQ(machine.Log().Count({AccessKind::Memory, AccessDirection::Write, uint64_t{Ecam(0x2C)}, {}}), 1u);
}

TEST_F(PciCfgTest, AccessesItCannotMakeAreRefusedBeforeAnyCycle) {
  uint32_t value = 0;
  struct Case {
    const char* what;
    EFI_PEI_PCI_CFG_PPI_WIDTH width;
    uint64_t address;
    void* buffer;
  };
  // Each row breaks one rule and is otherwise valid. The limits are tested at the first value
  // outside them: device 32, function 8, register 0x1000. Offset 0x2E is misaligned because it is
  // not a multiple of 4.
  const Case cases[] = {
      {"64-bit", EfiPeiPciCfgWidthUint64, EfiPeiPciCfgAddress(0, 22, 3, 0x2C), &value},
      {"fifo", EfiPeiPciCfgWidthFifoUint8, EfiPeiPciCfgAddress(0, 22, 3, 0x2C), &value},
      {"fill", EfiPeiPciCfgWidthFillUint32, EfiPeiPciCfgAddress(0, 22, 3, 0x2C), &value},
      {"beyond the widths", EfiPeiPciCfgWidthMaximum, EfiPeiPciCfgAddress(0, 22, 3, 0x2C), &value},
      {"misaligned", EfiPeiPciCfgWidthUint32, EfiPeiPciCfgAddress(0, 22, 3, 0x2E), &value},
      {"device 32", EfiPeiPciCfgWidthUint8, EfiPeiPciCfgAddress(0, 32, 0, 0), &value},
      {"function 8", EfiPeiPciCfgWidthUint8, EfiPeiPciCfgAddress(0, 22, 8, 0), &value},
      {"register 0x1000", EfiPeiPciCfgWidthUint8, EfiPeiPciCfgAddress(0, 22, 3, 0x1000), &value},
      {"null buffer", EfiPeiPciCfgWidthUint8, EfiPeiPciCfgAddress(0, 22, 3, 0), nullptr},
  };
  for (const Case& c : cases) {
    machine.GuestErrors().Clear();
    EXPECT_EQ(Cfg().Read(core.ServicesLocation(), &Cfg(), c.width, c.address, c.buffer), EFI_INVALID_PARAMETER) << c.what;
    EXPECT_EQ(Cfg().Write(core.ServicesLocation(), &Cfg(), c.width, c.address, c.buffer), EFI_INVALID_PARAMETER) << c.what;
    // The one buffer serves as both the set and the clear mask, so the null row passes null for
    // both.
    EXPECT_EQ(Cfg().Modify(core.ServicesLocation(), &Cfg(), c.width, c.address, c.buffer, c.buffer), EFI_INVALID_PARAMETER)
        << c.what;
    // One message for each of the three refused calls.
    EXPECT_EQ(machine.GuestErrors().Messages().size(), 3u) << c.what;
  }
  // The log is not cleared between rows, so this covers every refused call above.
  EXPECT_TRUE(machine.Log().Entries().empty());
  EXPECT_EQ(function.Peek(0x2C, AccessWidth::Dword), 0u);
  EXPECT_EQ(Cfg().Read(core.ServicesLocation(), nullptr, EfiPeiPciCfgWidthUint8, 0, &value), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace platform
