// The strap-driven pad changes of the board policy step, on table-A and table-B PCHs whose pads
// have been locked by the early set-up.
#include <gtest/gtest.h>

#include <vector>

#include "module/board/board_strap_pads.h"
#include "module/board/lock_all_pads.h"
#include "tests/module/board/gpio_platform.h"

namespace {

using gpio_test::GpioPlatform;

// Table A pads: port and DW0 offset, and where the ownership field lies.
struct Pad {
  uint8_t port;
  uint16_t dw0;
  uint16_t own;
  uint8_t ownShift;
};
constexpr Pad StrapA{0x6D, 0xAF0 + 3 * 16, 0x04C, 12};
constexpr Pad StrapB{0x6D, 0xAF0 + 5 * 16, 0x04C, 20};
constexpr Pad BoardIdBits[] = {{0x6D, 0x780, 0x02C, 0}, {0x6D, 0x790, 0x02C, 4}, {0x6D, 0x7A0, 0x02C, 8},
                               {0x6D, 0x7B0, 0x02C, 12}, {0x6D, 0x6F0, 0x024, 28}};
constexpr Pad Group6Pad4{0x6D, 0x640, 0, 0};
constexpr Pad Group6Pad5{0x6D, 0x650, 0, 0};
constexpr Pad Group6Pad17{0x6D, 0x710, 0, 0};
constexpr Pad Group1Pad7{0x6E, 0x840, 0, 0};
constexpr Pad Group0Pad16{0x6E, 0xA70, 0, 0};
constexpr uint16_t Group17Pad7 = 0x670;  // pads 7 to 18 of group 17 follow 16 bytes apart

constexpr uint32_t InputHigh = 0x2;

class StrapBoard {
 public:
  explicit StrapBoard(uint16_t deviceId = gpio_test::DeviceIdFamily4D80) : gpio(deviceId) {}

  void Set(const Pad& pad, uint32_t dw0) { gpio.SetReg(pad.port, pad.dw0, dw0); }
  uint32_t Get(const Pad& pad) { return gpio.Reg(pad.port, pad.dw0); }
  void NotHostOwned(const Pad& pad) { gpio.SetReg(pad.port, pad.own, gpio.Reg(pad.port, pad.own) | 1u << pad.ownShift); }
  void SetBoardId(uint32_t id) {
    for (unsigned bit = 0; bit < 5; ++bit) Set(BoardIdBits[bit], (id >> bit & 1) != 0 ? InputHigh : 0);
  }
  void Apply() {
    ASSERT_EQ(gpio.Run([] { return LockAllPads(); }), EFI_SUCCESS);
    gpio.StartRecording();
    gpio.Run([] { ApplyBoardStrapPads(); });
  }
  // Pad configuration registers written, by port and offset.
  std::vector<std::pair<uint8_t, uint16_t>> PadsWritten() const {
    std::vector<std::pair<uint8_t, uint16_t>> written;
    for (const auto& write : gpio.WindowWrites()) {
      const auto port = static_cast<uint8_t>(write.address >> 16);
      const auto offset = static_cast<uint16_t>(write.address);
      if (offset >= 0x600 && (offset & 0xF) == 0) written.push_back({port, offset});
    }
    return written;
  }

  GpioPlatform gpio;
};

TEST(BoardStrapPads, StrapAMakesTwoPadsInputsAndRemovesARouting) {
  StrapBoard board;
  board.Set(StrapA, InputHigh);
  board.Set(StrapB, InputHigh);  // keep group 17 out of it
  // Native 3, both buffers on, inverted, driving 1, routed to the I/O APIC, input event 2, reset
  // code 1.
  board.Set(Group6Pad4, 0x44900C01);
  board.Set(Group6Pad5, 0x00000000);
  // Routed to SCI and the I/O APIC, input event 3, native 1.
  board.Set(Group6Pad17, 0x06180400);
  board.Apply();

  EXPECT_EQ(board.Get(Group6Pad4), 0x44100100u);  // GPIO, input only, not inverted, low; the rest kept
  EXPECT_EQ(board.Get(Group6Pad5), 0x00000100u);
  EXPECT_EQ(board.Get(Group6Pad17), 0x06000400u);  // no routing; event and mode kept
  // Locked pads are opened for the change and locked again.
  EXPECT_EQ(board.gpio.Reg(0x6D, 0x080), 0xFFFFFFFFu);
}

TEST(BoardStrapPads, StrapBChoosesBetweenTheResumeResetPadAndGroup17) {
  {
    StrapBoard board;
    board.Set(StrapB, InputHigh);
    board.Set(Group1Pad7, 0x80001C01);  // native 7, driving 1, reset code 2
    board.Apply();
    EXPECT_EQ(board.Get(Group1Pad7), 0x00000100u);  // GPIO input, reset domain 0x01: code 0 here
    EXPECT_EQ(board.PadsWritten(), (std::vector<std::pair<uint8_t, uint16_t>>{{0x6E, 0x840}}));
  }
  {
    StrapBoard board;
    board.Apply();
    std::vector<std::pair<uint8_t, uint16_t>> expected;
    for (uint16_t i = 0; i < 12; ++i) expected.push_back({0x6E, static_cast<uint16_t>(Group17Pad7 + 16 * i)});
    EXPECT_EQ(board.PadsWritten(), expected);
    EXPECT_EQ(board.gpio.Reg(0x6E, Group17Pad7), 0x00000100u);
  }
  {
    // Table B has no group 17: the reads fail and nothing changes.
    StrapBoard board(gpio_test::DeviceIdFamily3880);
    board.Apply();
    EXPECT_TRUE(board.gpio.WindowWrites().empty());
  }
}

TEST(BoardStrapPads, BoardIds9To12MakePad16OfGroup0AnInput) {
  for (uint32_t id = 0; id < 32; ++id) {
    SCOPED_TRACE(id);
    StrapBoard board;
    board.Set(StrapB, InputHigh);
    board.SetBoardId(id);
    board.Set(Group0Pad16, 0x00000C00);  // native 3
    board.Apply();
    const bool changed = id >= 9 && id <= 12;
    EXPECT_EQ(board.Get(Group0Pad16), changed ? 0x00000100u : 0x00000C00u);
    EXPECT_EQ(board.gpio.Run([] { return BoardId(); }), id);
  }
}

TEST(BoardStrapPads, AStrapTheHostCannotReadCountsAsZero) {
  {
    // Strap B reads high but belongs to another agent: as 0, group 17's pads become inputs.
    StrapBoard board;
    board.Set(StrapB, InputHigh);
    board.NotHostOwned(StrapB);
    board.Apply();
    EXPECT_EQ(board.gpio.Reg(0x6E, Group17Pad7), 0x00000100u);
    EXPECT_EQ(board.gpio.Reg(0x6E, Group1Pad7.dw0), 0u);
  }
  {
    // Board-ID bits 0 and 3 high, bit 0 unreadable: board 8, not 9.
    StrapBoard board;
    board.Set(StrapB, InputHigh);
    board.SetBoardId(9);
    board.NotHostOwned(BoardIdBits[0]);
    board.Set(Group0Pad16, 0x00000C00);
    board.Apply();
    EXPECT_EQ(board.gpio.Run([] { return BoardId(); }), 8u);
    EXPECT_EQ(board.Get(Group0Pad16), 0x00000C00u);
  }
}

TEST(BoardStrapPads, ResetDomainStaysAsRead) {
  for (uint32_t code = 0; code < 3; ++code) {
    SCOPED_TRACE(code);
    StrapBoard board;
    board.Set(StrapA, InputHigh);
    board.Set(StrapB, InputHigh);
    board.Set(Group6Pad4, code << 30 | 0x1C01);
    board.Apply();
    EXPECT_EQ(board.Get(Group6Pad4), code << 30 | 0x100);
  }
}

}  // namespace
