// I/O port space and memory-map dispatch: who answers a cycle, what an unclaimed cycle does, and
// that moving a region really moves the decode.
#include <gtest/gtest.h>

#include <map>

#include "platform/machine/machine.h"
#include "platform/machine/ram_region.h"

namespace platform {
namespace {

// Remembers what it was asked and answers with its tag in the top byte.
class RecordingHandler final : public IoHandler, public MmioHandler {
 public:
  explicit RecordingHandler(uint32_t tag) : tag_(tag) {}
  // The shift binds before the OR, so tag 0x11 at offset 4 gives 0x11000004. The width is ignored
  // here, which leaves any cut to the access size to the machine.
  uint32_t IoRead(uint16_t offset, AccessWidth) override { return tag_ << 24 | offset; }
  void IoWrite(uint16_t offset, AccessWidth width, uint32_t value) override { writes[offset] = {width, value}; }
  uint32_t MmioRead(uint32_t offset, AccessWidth) override { return tag_ << 24 | offset; }
  void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override { writes[offset] = {width, value}; }
  // Keyed by offset within the claimed range, not by bus address, and shared by port and memory
  // writes: a second write to the same offset from either space replaces the first.
  std::map<uint32_t, std::pair<AccessWidth, uint32_t>> writes;

 private:
  uint32_t tag_;
};

class MachineBusTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so no mapping, guest error or recorded write
  // carries over from one test to the next.
  Machine machine;
  RecordingHandler first{0x11};
  RecordingHandler second{0x22};
};

TEST_F(MachineBusTest, UnclaimedCyclesFloatHighAndAreGuestErrors) {
  struct Case {
    AccessWidth width;
    uint32_t expected;
  };
  for (const Case& c : {Case{AccessWidth::Byte, 0xFF}, Case{AccessWidth::Word, 0xFFFF}, Case{AccessWidth::Dword, 0xFFFFFFFF}}) {
    SCOPED_TRACE(Bytes(c.width));
    // Emptied for each width, so that the count of three below covers just this pass: one port
    // read, one memory read, one memory write.
    machine.GuestErrors().Clear();
    EXPECT_EQ(machine.IoRead(0x2E, c.width), c.expected);
    EXPECT_EQ(machine.MemRead(0xFED00000, c.width), c.expected);
    machine.MemWrite(0xFED00000, c.width, 0);
    // Fatal on a mismatch, because the next lines index into the list. Messages stand in the order
    // of the cycles, the port read first.
    ASSERT_EQ(machine.GuestErrors().Messages().size(), 3u);
    EXPECT_NE(machine.GuestErrors().Messages()[0].find("port 0x002E"), std::string::npos);
    EXPECT_NE(machine.GuestErrors().Messages()[1].find("0xFED00000"), std::string::npos);
  }
}

TEST_F(MachineBusTest, ClaimedRangesGetOffsetsAndMaskedValues) {
  machine.Io().Map(0x60, 8, first, "first");
  EXPECT_EQ(machine.IoRead(0x64, AccessWidth::Byte), 0x04u);  // the tag is cut to the access width
  machine.IoWrite(0x62, AccessWidth::Word, 0xABCD);
  // Port 0x62 less the base 0x60 is offset 2. A write that never arrived makes at() throw instead
  // of adding an empty entry.
  EXPECT_EQ(first.writes.at(2), std::make_pair(AccessWidth::Word, uint32_t{0xABCD}));
  // Has to come before the read below, which adds an error of its own.
  EXPECT_TRUE(machine.GuestErrors().Empty());

  // A dword at 0x66 spans 0x66-0x69 and leaves the claimed range.
  EXPECT_EQ(machine.IoRead(0x66, AccessWidth::Dword), 0xFFFFFFFFu);
  // Ports 0x66 and 0x67 do belong to the range, yet the cycle is not split: all four bytes read as
  // ones and one error names the owner.
  EXPECT_EQ(machine.GuestErrors().CountContaining("runs past the end of first"), 1u);
}

TEST_F(MachineBusTest, LaterClaimAnswersAndReleaseUncovers) {
  machine.Memory().Map(0xFE000000, 0x10000, first, "first");
  const RegionId overlay = machine.Memory().Map(0xFE000100, 0x100, second, "second");
  // The offset counts from the base of the region that answers: 4 into the overlay here, but 0x204
  // into the lower region for the next read, which lies past the overlay's last byte at
  // 0xFE0001FF.
  EXPECT_EQ(machine.MemRead(0xFE000104, AccessWidth::Dword), 0x22000004u);
  EXPECT_EQ(machine.MemRead(0xFE000204, AccessWidth::Dword), 0x11000204u);
  machine.Memory().Unmap(overlay);
  EXPECT_EQ(machine.MemRead(0xFE000104, AccessWidth::Dword), 0x11000104u);
  EXPECT_EQ(machine.Memory().Owner(0xFE000104), "first");
}

TEST_F(MachineBusTest, MovedRegionDecodesOnlyAtItsNewBase) {
  const RegionId region = machine.Memory().Map(0xFAD00000, 0x100000, first, "block");
  // The id stays valid across the move, and offsets now count from the new base, so 0x900000E0
  // reaches the handler as 0xE0.
  machine.Memory().Move(region, 0x90000000);
  EXPECT_EQ(machine.Memory().Base(region), 0x90000000u);
  EXPECT_EQ(machine.MemRead(0x900000E0, AccessWidth::Dword), 0x110000E0u);
  EXPECT_EQ(machine.MemRead(0xFAD000E0, AccessWidth::Dword), 0xFFFFFFFFu);
  // The single message comes from the read at the old base; the read at the new one reports
  // nothing.
  EXPECT_EQ(machine.GuestErrors().Messages().size(), 1u);
}

TEST_F(MachineBusTest, RegionMovedOverAnotherDecodesAheadOfIt) {
  machine.Memory().Map(0xFE100000, 0x100000, first, "fixed decode");
  const RegionId bar = machine.Memory().Map(0x80000000, 0x100000, second, "bar");
  machine.Memory().Move(bar, 0xFE100000);
  EXPECT_EQ(machine.MemRead(0xFE1000E0, AccessWidth::Dword), 0x220000E0u);
  EXPECT_EQ(machine.Memory().Owner(0xFE1000E0), "bar");
}

// Each page's decode is remembered from its first access: every later change of the map must be
// seen by the next access all the same, in both spaces.
TEST_F(MachineBusTest, DecodeOfAPageAlreadyReachedFollowsEveryChangeOfTheMap) {
  const RegionId base = machine.Memory().Map(0xFE000000, 0x10000, first, "first");
  const RegionId ports = machine.Io().Map(0x60, 0x10, first, "first ports");
  // These two reads come before any change so that both decodes are already remembered. Without
  // them, a stale decode could not show in the checks that follow.
  EXPECT_EQ(machine.MemRead(0xFE001010, AccessWidth::Dword), 0x11001010u);
  EXPECT_EQ(machine.IoRead(0x66, AccessWidth::Byte), 0x06u);

  // A whole page mapped over, then a part of one.
  const RegionId page = machine.Memory().Map(0xFE001000, 0x1000, second, "page");
  const RegionId port = machine.Io().Map(0x66, 1, second, "port");
  EXPECT_EQ(machine.MemRead(0xFE001010, AccessWidth::Dword), 0x22000010u);
  machine.IoWrite(0x66, AccessWidth::Byte, 0x5A);
  // If the write had gone elsewhere, the index would add an entry with value 0 and the comparison
  // would still fail.
  EXPECT_EQ(second.writes[0].second, 0x5Au);
  const RegionId part = machine.Memory().Map(0xFE001800, 0x10, first, "part");
  // The page now has two owners: offsets 0x800 to 0x80F belong to the new part and the rest to the
  // region beneath, so one remembered owner for the whole page would get one of these two reads
  // wrong.
  EXPECT_EQ(machine.MemRead(0xFE001010, AccessWidth::Dword), 0x22000010u);
  EXPECT_EQ(machine.MemRead(0xFE001804, AccessWidth::Dword), 0x11000004u);

  // Taken away again, moved off, and gone.
  machine.Memory().Unmap(part);
  machine.Memory().Unmap(page);
  machine.Io().Unmap(port);
  EXPECT_EQ(machine.MemRead(0xFE001010, AccessWidth::Dword), 0x11001010u);
  EXPECT_EQ(machine.IoRead(0x66, AccessWidth::Byte), 0x06u);
  machine.Memory().Move(base, 0x90000000);
  EXPECT_EQ(machine.MemRead(0xFE001010, AccessWidth::Dword), 0xFFFFFFFFu);
  EXPECT_EQ(machine.MemRead(0x90001010, AccessWidth::Dword), 0x11001010u);
  machine.Io().Unmap(ports);
  EXPECT_EQ(machine.IoRead(0x66, AccessWidth::Byte), 0xFFu);
  // One error from the memory read at the old base and one from the port read after its release;
  // the earlier reads and the write were all claimed.
  EXPECT_EQ(machine.GuestErrors().Messages().size(), 2u);
}

TEST_F(MachineBusTest, RegionReachingTheTopOfTheAddressSpace) {
  // Base plus size is 0x100000000, which does not fit in 32 bits; an end computed in that width
  // would be 0 and the region would seem empty.
  machine.Memory().Map(0xFFFF0000, 0x10000, first, "top");
  EXPECT_EQ(machine.MemRead(0xFFFFFFFC, AccessWidth::Dword), 0x1100FFFCu);
  EXPECT_EQ(machine.MemRead(0xFFFFFFFE, AccessWidth::Dword), 0xFFFFFFFFu);  // would wrap past 4 GiB
  EXPECT_EQ(machine.GuestErrors().Messages().size(), 1u);
}

TEST_F(MachineBusTest, RamRegionHoldsWhatIsWrittenAtAnyWidth) {
  RamRegion& ram = machine.Emplace<RamRegion>(machine, "straps", 0xFE001000, 0x100, 0xFF);
  EXPECT_EQ(machine.MemRead(0xFE001024, AccessWidth::Byte), 0xFFu);
  ram.Store(0xFE001024, AccessWidth::Byte, 0x04);
  // Bytes are little-endian: the stored 0x04 is the lowest, and the three above it still hold the
  // 0xFF fill.
  EXPECT_EQ(machine.MemRead(0xFE001024, AccessWidth::Dword), 0xFFFFFF04u);
  machine.MemWrite(0xFE001026, AccessWidth::Word, 0x1234);
  // The word at 0x26 replaces the upper half of the dword at 0x24, leaving 0xFF04 below it. Bus
  // cycles and the direct Store and Load calls work on the same bytes, and both take full bus
  // addresses.
  EXPECT_EQ(ram.Load(0xFE001024, AccessWidth::Dword), 0x1234FF04u);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

}  // namespace
}  // namespace platform
