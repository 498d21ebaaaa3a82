// EnableLpcDecode and OpenLpcGenericRange against the LPC bridge at 0:31:0 and its copies behind
// port 0x88: the register values, that each copy is read back from itself, the order of the
// writes, and the generic-range search.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "module/board/lpc_decodes.h"
#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace {

using platform::AccessDirection;
using platform::AccessKind;
using platform::AccessWidth;
using platform::LpcDecodeValues;

// A chipset whose bridge and copy hold what earlier firmware left in them.
struct LpcBoard {
  explicit LpcBoard(const LpcDecodeValues& pci = {}) : LpcBoard(pci, pci) {}
  LpcBoard(const LpcDecodeValues& pci, const LpcDecodeValues& mirror) {
    platform::ChipsetSettings settings;
    settings.lpc.decodes = mirror;
    chipset = platform::InstallChipset(machine, settings);
    platform::PciFunction& function = chipset.lpc->Function();
    function.Poke(0x80, AccessWidth::Word, pci.ioDecode);
    function.Poke(0x82, AccessWidth::Word, pci.decodeEnables);
    for (unsigned i = 0; i < 4; ++i)
      function.Poke(static_cast<uint16_t>(0x84 + 4 * i), AccessWidth::Dword, pci.genericRanges[i]);
  }

  LpcDecodeValues Pci() const { return chipset.lpc->Decodes(); }
  LpcDecodeValues Mirror() const { return chipset.lpcMirror->Decodes(); }

  // Writes that reach a decode register: the configuration data ports and the private window.
  struct Write {
    AccessKind kind;
    uint64_t address;
    uint64_t value;
    bool operator==(const Write&) const = default;
  };
  std::vector<Write> DecodeWrites() const {
    std::vector<Write> writes;
    for (const auto& record : machine.Log().Entries()) {
      if (record.direction != AccessDirection::Write) continue;
      const bool dataPort = record.kind == AccessKind::Io && record.address >= 0xCFC && record.address <= 0xCFF;
      const bool window = record.kind == AccessKind::Memory && (record.address >> 16) == 0xFD88;
      if (dataPort || window) writes.push_back({record.kind, record.address, record.value});
    }
    return writes;
  }
  bool TouchedNothing() const { return machine.Log().Entries().empty(); }

  platform::Machine machine;
  platform::ActiveMachineScope scope{machine};
  platform::Chipset chipset;
};

TEST(EnableLpcDecode, SerialPortAtAnyBaseOpensBothFixedDecodesAndTheRange0x200) {
  for (const uint16_t base : {0x3F8, 0x3E8, 0x2F8, 0x2E8}) {
    SCOPED_TRACE(base);
    LpcBoard board;
    EXPECT_EQ(EnableLpcDecode(base, LpcDeviceSerialPort), EFI_SUCCESS);
    // Serial fields 0 (0x3F8) and 7 (0x3E8), both serial enables, 0x200-0x2FF in range 0.
    const LpcDecodeValues expected{0x0070, 0x0003, {0x00FC0201, 0, 0, 0}};
    EXPECT_EQ(board.Pci(), expected);
    EXPECT_EQ(board.Mirror(), expected);
    EXPECT_TRUE(board.machine.GuestErrors().Empty());
  }
}

TEST(EnableLpcDecode, WritesTheBridgeThenItsCopyForEachRegister) {
  LpcBoard board;
  ASSERT_EQ(EnableLpcDecode(0x2F8, LpcDeviceSerialPort), EFI_SUCCESS);
  using W = LpcBoard::Write;
  const std::vector<W> expected = {
      {AccessKind::Io, 0xCFC, 0x00FC0201}, {AccessKind::Memory, 0xFD882730, 0x00FC0201},
      {AccessKind::Io, 0xCFC, 0x0070},     {AccessKind::Memory, 0xFD882770, 0x0070},
      {AccessKind::Io, 0xCFE, 0x0003},     {AccessKind::Memory, 0xFD882774, 0x0003},
  };
  EXPECT_EQ(board.DecodeWrites(), expected);
}

// Each copy is read back from itself: fields the set-up does not own survive in each, even
// where the two disagree.
TEST(EnableLpcDecode, KeepsTheOtherFieldsOfEachCopy) {
  const LpcDecodeValues pci{0x1253, 0x3C08, {}};     // FDD on, LPT 0x3BC, COMB 0x2E8, COMA 0x228
  const LpcDecodeValues mirror{0x0104, 0x1000, {}};  // LPT 0x278, COMA 0x238
  LpcBoard board(pci, mirror);
  ASSERT_EQ(EnableLpcDecode(0x3F8, LpcDeviceSerialPort), EFI_SUCCESS);
  EXPECT_EQ(board.Pci().ioDecode, 0x1270);
  EXPECT_EQ(board.Pci().decodeEnables, 0x3C0B);
  EXPECT_EQ(board.Mirror().ioDecode, 0x0170);
  EXPECT_EQ(board.Mirror().decodeEnables, 0x1003);
}

TEST(EnableLpcDecode, ParallelPortFieldIsTheIndexOfItsBase) {
  const struct {
    uint16_t base;
    uint16_t field;
  } cases[] = {{0x378, 0x0000}, {0x278, 0x0100}, {0x3BC, 0x0200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    // A parallel decode left by earlier firmware is replaced; the serial fields stay.
    LpcBoard board(LpcDecodeValues{0x0375, 0x0001, {}});
    EXPECT_EQ(EnableLpcDecode(c.base, LpcDeviceParallelPort), EFI_SUCCESS);
    const LpcDecodeValues expected{static_cast<uint16_t>(0x0075 | c.field), 0x0005, {}};
    EXPECT_EQ(board.Pci(), expected);
    EXPECT_EQ(board.Mirror(), expected);
  }
}

TEST(EnableLpcDecode, RefusesOtherKindsAndParallelBasesWithoutTouchingTheBridge) {
  const struct {
    uint16_t base;
    uint8_t kind;
  } cases[] = {{0x3F8, 0}, {0x3F8, 5}, {0x378, 8}, {0x3F8, LpcDeviceParallelPort}, {0x2BC, LpcDeviceParallelPort},
               {0, LpcDeviceParallelPort}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " kind " << int{c.kind});
    LpcBoard board;
    EXPECT_EQ(EnableLpcDecode(c.base, c.kind), EFI_UNSUPPORTED);
    EXPECT_TRUE(board.TouchedNothing());
  }
}

TEST(EnableLpcDecode, OpensTheFixedSerialDecodesWhenNoGenericRangeIsFree) {
  const LpcDecodeValues taken{0, 0, {0x00040681, 0x000C0A01, 0x00FC0301, 0x00000E01}};
  LpcBoard board(taken);
  EXPECT_EQ(EnableLpcDecode(0x2F8, LpcDeviceSerialPort), EFI_SUCCESS);
  const LpcDecodeValues expected{0x0070, 0x0003, taken.genericRanges};
  EXPECT_EQ(board.Pci(), expected);
  EXPECT_EQ(board.Mirror(), expected);
}

TEST(OpenLpcGenericRange, ValueFromBaseAndSize) {
  const struct {
    uint16_t base;
    uint32_t size;
    EFI_STATUS status;
    uint32_t value;  // range 0 afterwards
  } cases[] = {
      {0x200, 0x100, EFI_SUCCESS, 0x00FC0201},
      {0x200, 0x0FF, EFI_SUCCESS, 0x00FC0201},
      {0x200, 0x080, EFI_SUCCESS, 0x007C0201},
      {0x2E8, 0x010, EFI_SUCCESS, 0x000C02E1},  // the base is aligned down to the size
      {0x680, 0x005, EFI_SUCCESS, 0x00040681},  // rounded up to 8
      {0x200, 4, EFI_SUCCESS, 0x00000201},
      {0x203, 1, EFI_SUCCESS, 0x00000201},      // below 4 counts as 4
      {0x200, 0, EFI_INVALID_PARAMETER, 0},
      {0x200, 0x101, EFI_UNSUPPORTED, 0},
      {0x200, 0x1000, EFI_UNSUPPORTED, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.base << " size " << c.size);
    LpcBoard board;
    EXPECT_EQ(OpenLpcGenericRange(c.base, c.size), c.status);
    EXPECT_EQ(board.Pci().genericRanges[0], c.value);
    EXPECT_EQ(board.Mirror().genericRanges[0], c.value);
    if (EFI_ERROR(c.status)) EXPECT_TRUE(board.TouchedNothing());
  }
}

TEST(OpenLpcGenericRange, TakesTheFirstRangeThatIsFreeOrHoldsTheBase) {
  constexpr uint32_t Other = 0x000C0A01;   // 0xA00-0xA0F, another device's
  constexpr uint32_t Ours = 0x00040201;    // base 0x200 with a smaller size
  constexpr uint32_t Closed = 0x00FC0300;  // a base but no enable: free
  constexpr uint32_t New = 0x00FC0201;
  const struct {
    std::array<uint32_t, 4> before;
    EFI_STATUS status;
    std::array<uint32_t, 4> after;
  } cases[] = {
      {{0, 0, 0, 0}, EFI_SUCCESS, {New, 0, 0, 0}},
      {{Other, 0, 0, 0}, EFI_SUCCESS, {Other, New, 0, 0}},
      {{Other, Ours, 0, 0}, EFI_SUCCESS, {Other, New, 0, 0}},
      {{Other, Closed, Ours, 0}, EFI_SUCCESS, {Other, New, Ours, 0}},
      {{Other, Other, Other, Ours}, EFI_SUCCESS, {Other, Other, Other, New}},
      {{Other, Other, Other, Other}, EFI_OUT_OF_RESOURCES, {Other, Other, Other, Other}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.before[0] << " " << c.before[1] << " " << c.before[2] << " "
                                    << c.before[3]);
    LpcBoard board(LpcDecodeValues{0, 0, c.before});
    EXPECT_EQ(OpenLpcGenericRange(0x200, 0x100), c.status);
    EXPECT_EQ(board.Pci().genericRanges, c.after);
    EXPECT_EQ(board.Mirror().genericRanges, c.after);
  }
}

// The bridge decides which range is free; its copy is only written.
TEST(OpenLpcGenericRange, SearchesTheBridgeNotTheCopy) {
  LpcBoard board(LpcDecodeValues{}, LpcDecodeValues{0, 0, {0x000C0A01, 0, 0, 0}});
  ASSERT_EQ(OpenLpcGenericRange(0x200, 0x100), EFI_SUCCESS);
  EXPECT_EQ(board.Pci().genericRanges[0], 0x00FC0201u);
  EXPECT_EQ(board.Mirror().genericRanges[0], 0x00FC0201u);
}

}  // namespace
