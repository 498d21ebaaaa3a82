// The 16 MiB flash window below 4 GiB: each piece at its address, erased bytes elsewhere,
// read-only, and the layouts it refuses.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/devices/flash_window.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// The values wrap at 256, so neighbouring bytes differ and a read shifted by a byte or two is
// noticed. From 0x10, index 0xF0 holds 0x00 and the last of 0x1000 bytes is 0x0F.
std::vector<uint8_t> Counting(size_t n, uint8_t first) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

TEST(FlashWindowTest, ReadsShowEachPieceAtItsAddressAndErasedFlashAround) {
  const std::vector<uint8_t> low = Counting(0x1000, 0x10);
  const std::vector<uint8_t> high = Counting(0x2000, 0x80);
  Machine machine;
  // Listed out of address order: the window must not rely on the order it is given.
  machine.Emplace<FlashWindow>(machine, std::vector<FlashContent>{{"high", 0xFFFE0000, high}, {"low", 0xFF000000, low}});

  // Little-endian: the bytes 10 11 12 13 read as 0x13121110.
  EXPECT_EQ(machine.MemRead(0xFF000000, AccessWidth::Dword), 0x13121110u);
  EXPECT_EQ(machine.MemRead(0xFF000FFF, AccessWidth::Byte), uint32_t{low.back()});
  // The first byte behind the low piece, which ends at 0xFF000FFF.
  EXPECT_EQ(machine.MemRead(0xFF001000, AccessWidth::Byte), 0xFFu);
  EXPECT_EQ(machine.MemRead(0xFFCD0000, AccessWidth::Dword), 0xFFFFFFFFu);
  EXPECT_EQ(machine.MemRead(0xFFFE0002, AccessWidth::Word), 0x8382u);
  EXPECT_EQ(machine.MemRead(0xFFFE1FFF, AccessWidth::Byte), uint32_t{high.back()});
  // A dword that starts in a piece and ends in erased flash takes bytes from both.
  EXPECT_EQ(machine.MemRead(0xFFFE1FFE, AccessWidth::Dword), 0xFFFF0000u | (high[0x1FFF] << 8) | high[0x1FFE]);
  // The last dword below 4 GiB: its end, 0x100000000, no longer fits in 32 bits, yet the read must
  // still be answered by the window.
  EXPECT_EQ(machine.MemRead(0xFFFFFFFC, AccessWidth::Dword), 0xFFFFFFFFu);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

// The host's copy of a run of the window (the report's reads) holds what ByteAt gives byte by byte:
// runs within a piece, from one piece across erased flash into the next, and past the last one.
TEST(FlashWindowTest, ACopiedRunHoldsTheBytesByteAtGives) {
  const std::vector<uint8_t> low = Counting(0x1000, 0x10);
  const std::vector<uint8_t> middle = Counting(0x1000, 0x40);
  const std::vector<uint8_t> high = Counting(0x2000, 0x80);
  Machine machine;
  const FlashWindow& flash = machine.Emplace<FlashWindow>(
      machine, std::vector<FlashContent>{{"low", 0xFF000000, low}, {"middle", 0xFF002000, middle}, {"high", 0xFFFE0000, high}});
  struct Case {
    uint32_t offset;
    uint32_t size;
  };
  const Case cases[] = {{0, 0x10}, {0xFF0, 0x2020}, {0x1800, 0x1000}, {0x2FFF, 2}, {0xFDFFF0, 0x20}, {0xFFFFF0, 0x10}, {0, 0x4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    std::vector<uint8_t> copied(c.size, 0);
    flash.CopyBytes(c.offset, copied);
    std::vector<uint8_t> byByte;
    for (uint32_t i = 0; i < c.size; ++i) byByte.push_back(flash.ByteAt(c.offset + i));
    EXPECT_EQ(copied, byByte);
  }
}

TEST(FlashWindowTest, ReadsThatReachPastEveryPieceAreCountedWithTheirAddress) {
  const std::vector<uint8_t> piece = Counting(0x1000, 0);
  Machine machine;
  const FlashWindow& window = machine.Emplace<FlashWindow>(machine, std::vector<FlashContent>{{"volume", 0xFFFE0000, piece}});
  (void)machine.MemRead(0xFFFE0000, AccessWidth::Dword);
  (void)machine.MemRead(0xFFFE0FFC, AccessWidth::Dword);  // the piece's last dword
  // Reads that lie wholly inside a piece are not counted, right up to its last byte.
  EXPECT_EQ(window.OutsideReadCount(), 0u);

  (void)machine.MemRead(0xFFFE0FFE, AccessWidth::Dword);  // runs two bytes past the end
  (void)machine.MemRead(0xFFFE1000, AccessWidth::Byte);   // the first byte behind it
  (void)machine.MemRead(0xFF000000, AccessWidth::Word);   // erased flash far from any piece
  // One byte outside is enough to count a read, so the one that straddles the end counts just as
  // the two wholly outside do.
  EXPECT_EQ(window.OutsideReadCount(), 3u);
  // The reads are kept in the order they came, each with its start address and its width in bytes.
  // The straddling read keeps its own start, 0xFFFE0FFE, and not the first address outside the
  // piece.
  EXPECT_EQ(window.FirstOutsideReads(),
            (std::vector<FlashOutsideRead>{{0xFFFE0FFE, 4}, {0xFFFE1000, 1}, {0xFF000000, 2}}));

  // Past the kept reads only the count grows.
  for (size_t i = 0; i < FlashWindow::KeptOutsideReads; ++i) (void)machine.MemRead(0xFF000010, AccessWidth::Byte);
  // The three reads above already took places in the list, so these further reads overfill it by
  // three. The count goes on while the list stays at its limit.
  EXPECT_EQ(window.OutsideReadCount(), 3u + FlashWindow::KeptOutsideReads);
  EXPECT_EQ(window.FirstOutsideReads().size(), FlashWindow::KeptOutsideReads);
}

TEST(FlashWindowTest, WritesAreGuestErrorsAndChangeNothing) {
  const std::vector<uint8_t> piece = Counting(0x1000, 0);
  Machine machine;
  machine.Emplace<FlashWindow>(machine, std::vector<FlashContent>{{"volume 0", 0xFFFB0000, piece}});
  // The first address lies in the piece and the second in erased flash; a write to either must be
  // refused in the same way.
  for (const uint32_t address : {0xFFFB0000u, 0xFF800000u}) {
    SCOPED_TRACE(address);
    const uint32_t before = machine.MemRead(address, AccessWidth::Dword);
    machine.MemWrite(address, AccessWidth::Dword, 0x12345678);
    EXPECT_EQ(machine.MemRead(address, AccessWidth::Dword), before);
  }
  // One error for each write. The reads before and after add none.
  EXPECT_EQ(machine.GuestErrors().CountContaining("flash window"), 2u);
  EXPECT_EQ(piece[0], 0) << "the bytes behind the window are never written";
}

TEST(FlashWindowTest, TheImageHoldsEveryPieceInSixteenErasedMebibytes) {
  const std::vector<uint8_t> piece = Counting(0x3000, 1);
  const std::vector<FlashContent> contents{{"volume 0", 0xFFCD0000, piece}};
  const std::vector<uint8_t> image = FlashWindowImage(contents);
  ASSERT_EQ(image.size(), 0x1000000u);
  // An address becomes an image index by taking off the window's base: 0xFFCD0000 - 0xFF000000 is
  // 0xCD0000.
  const size_t at = 0xFFCD0000 - FlashWindowBase;
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), image.begin() + at));
  size_t erased = 0;
  for (uint8_t b : image) erased += b == 0xFF;
  // The piece holds 0xFF bytes of its own, which the loop counts as erased too. Its 0x3000 bytes
  // run through all 256 values 48 times, so 48 must be added back to the bytes outside the piece.
  EXPECT_EQ(erased, image.size() - piece.size() + static_cast<size_t>(std::count(piece.begin(), piece.end(), 0xFF)));
}

TEST(FlashWindowTest, LayoutsTheFlashCannotHoldAreRefusedNamingThePiece) {
  const std::vector<uint8_t> block(0x1000, 0);
  const std::vector<uint8_t> two(0x2000, 0);
  struct Case {
    const char* what;
    std::vector<FlashContent> contents;
    const char* named;  // the piece the message must name
  };
  // The first case ends exactly where the window begins. The second would end at 0x100001000,
  // which wraps to 0x1000 in 32 bits, so an end computed in that width would look harmless. In the
  // overlap cases the piece listed later is the one named, even where it has the lower address.
  const Case cases[] = {
      {"below the window", {{"volume 0", 0xFEFFF000, block}}, "volume 0"},
      {"past 4 GiB", {{"volume 0", 0xFFFFF000, two}}, "volume 0"},
      {"off a flash block", {{"volume 0", 0xFF000800, block}}, "volume 0"},
      {"overlapping the end of another", {{"volume 0", 0xFF000000, two}, {"volume 1", 0xFF001000, block}}, "volume 1"},
      {"overlapping the start of another", {{"volume 0", 0xFF001000, two}, {"volume 1", 0xFF000000, two}}, "volume 1"},
      {"at the same address", {{"volume 0", 0xFF000000, block}, {"volume 1", 0xFF000000, block}}, "volume 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto problem = FlashContentProblem(c.contents);
    // Must be an ASSERT: the next check dereferences the optional.
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(c.named), std::string::npos) << *problem;
    Machine machine;
    // The window and the image builder refuse the same layouts as the check, by throwing, so a bad
    // layout cannot get in through either.
    EXPECT_THROW(machine.Emplace<FlashWindow>(machine, c.contents), std::invalid_argument);
    EXPECT_THROW((void)FlashWindowImage(c.contents), std::invalid_argument);
  }
  // Touching pieces and a piece that ends exactly at 4 GiB are fine.
  EXPECT_FALSE(FlashContentProblem(std::vector<FlashContent>{{"a", 0xFF000000, block}, {"b", 0xFF001000, block}}));
  // The end is 0x100000000, one past the last address. It wraps to 0 in 32 bits and must not be
  // mistaken for an end below the start.
  EXPECT_FALSE(FlashContentProblem(std::vector<FlashContent>{{"top", 0xFFFFF000, block}}));
}

}  // namespace
}  // namespace platform
