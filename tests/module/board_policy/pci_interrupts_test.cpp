// AssignPciInterrupts over the board's compressed PCI data file in volumes the PEI core reports,
// the two passes over decompressed data, and the "$PCIDATA" search.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "module/board_policy/pci_interrupts.h"
#include "module/pi/extract_handler_registry.h"
#include "module/pi/pch_interrupt_block.h"
#include "module/pi/pci_data_table.h"
#include "module/policy/byte_fields.h"
#include "platform/board/board_description.h"
#include "platform/board/lzma_payload.h"
#include "platform/board/pci_interrupt_data.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/volume_services.h"
#include "tests/module/policy/policy_fixture.h"

namespace {

using platform::BoardFile;
using platform::BoardVolume;
using platform::PciInterruptData;
using platform::PciInterruptRecord;

// Drives the routing of PCI interrupt pins into the silicon block and compares the block's bytes
// before and after. The first group of tests goes the whole way: PciInterruptBoard packs records
// into a file, publishes volumes holding it, runs the assignment and reads entries back. There a
// test has to publish, and copy the block if it needs a reference, before it calls Assign. The
// later tests hand a buffer and a size straight to the record passes or the signature search,
// often with tempting bytes past that size. Entries compared as dwords read, from the high byte
// down, line, pin, function, device.
constexpr EFI_GUID OtherFile = MakeGuid("C1000000-0000-4000-8000-0000000000C1");

// Default entries of the silicon code, by index: 0-3 device 0x13 functions 0-3, 4-7 device 0x14,
// 8 0x15, 9 0x16, 10 0x17, 11-13 0x18 functions 0-2, 14 0x19, 15 0x1A, 16 0x1C function 0,
// 17 0x1C function 2, 18 0x1E, 19 0x1F function 3.
constexpr size_t DefaultEntries = 20;

// Builds a bus 0, function 0 record in which a pin is in use exactly when its line is not 0, so
// {11, 0, 0, 0} marks the first pin alone. Cases that need the flag and the line to disagree spell
// the record out instead.
PciInterruptRecord FunctionZero(uint8_t device, std::array<uint16_t, 4> lines) {
  PciInterruptRecord record{0, device, 0, {}, lines};
  for (size_t pin = 0; pin < 4; ++pin) record.inUse[pin] = lines[pin] != 0 ? 1 : 0;
  return record;
}

// Replaces just the record list; the other PciInterruptData fields keep their defaults, and a test
// that needs, say, no trailing bytes sets that itself.
PciInterruptData DataWith(std::vector<PciInterruptRecord> records) {
  PciInterruptData data;
  data.records = std::move(records);
  return data;
}

BoardVolume VolumeWith(std::vector<BoardFile> files) {
  BoardVolume volume;
  volume.files = std::move(files);
  return volume;
}

// Makes a filler file for the search to step over. Its fill byte 0x3C is not '$' (0x24), so the
// contents cannot be taken for a signature.
BoardFile Raw(const EFI_GUID& name, size_t bytes) {
  return {name, EFI_FV_FILETYPE_RAW, {{EFI_SECTION_RAW, {}, 0, std::vector<uint8_t>(bytes, 0x3C)}}};
}

// The policy platform with the board's volumes published to its PEI core.
class PciInterruptBoard {
 public:
  // The volumes the PEI core reports, in order.
  void Publish(std::vector<BoardVolume> volumes) {
    // The images are kept in a member, so they last as long as the board and not merely for this
    // call.
    images_ = platform::BuildVolumeImages(volumes);
    EXPECT_EQ(platform::PublishVolumes(fixture.Core(), images_, 0), EFI_SUCCESS);
  }
  // Puts a filler file in front, so tests using this helper also need the search to go past a file
  // with another GUID.
  void PublishFile(BoardFile file) { Publish({VolumeWith({Raw(OtherFile, 16), std::move(file)})}); }
  void PublishData(const PciInterruptData& data) { PublishFile(platform::PciInterruptDataFile(data)); }

  // Looks the post-memory table up first and passes the pointer into the callback, so just the
  // assignment itself goes through fixture.Run.
  void Assign() {
    PolicyTable* const table = fixture.Silicon().Table(PolicyStage::PostMem);
    fixture.Run([table] { AssignPciInterrupts(table); });
  }

  // Points into the live block, so Pin and Line show the current bytes, while Block returns a
  // separate copy that a later Assign does not alter.
  uint8_t* Entry(size_t j) { return fixture.BlockAddress(PchInterruptBlockGuid) + PchInterruptEntryOffset(j); }
  uint8_t Pin(size_t j) { return Entry(j)[PchInterruptEntryPin]; }
  uint8_t Line(size_t j) { return Entry(j)[PchInterruptEntryLine]; }
  std::vector<uint8_t> Block() { return fixture.Block(PchInterruptBlockGuid); }
  std::vector<uint8_t> DefaultBlock() { return policy_test::PolicyPlatform::DefaultBlock(PchInterruptBlockGuid); }

  policy_test::PolicyPlatform fixture;

 private:
  std::vector<platform::FirmwareVolumeImage> images_;
};

// The pin counts from 1 while a record's lines are indexed from 0: {17, 3, 11} means entry 17 got
// the third pin, whose line is lines[2] = 11.
struct Routing {
  size_t entry;
  uint8_t pin, line;
};

struct EdgeCase {
  const char* what;
  std::vector<PciInterruptRecord> records;
  std::vector<std::pair<size_t, uint32_t>> entryPresets;  // entry index, whole entry
  std::vector<Routing> expected;                          // every other entry keeps its default
};

TEST(PciInterrupts, EdgeCasesOfBothPasses) {
  const EdgeCase cases[] = {
      {"a function without a record of its own takes its function's pin of the function-0 record",
       {FunctionZero(0x1C, {5, 10, 11, 7})},
       {},
       {{16, 1, 5}, {17, 3, 11}}},
      {"an own record whose pin fields are all 0 keeps what the first pass gave",
       {FunctionZero(0x1C, {5, 10, 11, 7}), PciInterruptRecord{0, 0x1C, 2, {}, {}}},
       {},
       {{16, 1, 5}, {17, 3, 11}}},
      {"an own record names the first pin in use",
       {FunctionZero(0x1F, {11, 10, 5, 3}), PciInterruptRecord{0, 0x1F, 3, {0, 1, 1, 0}, {0, 10, 4, 0}}},
       {},
       {{19, 2, 10}}},
      {"a pin counts with a line even when not marked in use, and in use with line 0",
       {PciInterruptRecord{0, 0x15, 0, {0, 0, 0, 0}, {0, 0, 9, 0}}, PciInterruptRecord{0, 0x16, 0, {0, 1, 0, 0}, {0, 0, 0, 0}}},
       {},
       {{8, 3, 9}, {9, 2, 0}}},
      {"only the low byte of a line field is the line",
       {FunctionZero(0x17, {0x0105, 0, 0, 0})},
       {},
       {{10, 1, 5}}},
      {"the first function-0 record of a device wins the first pass, the last one the second",
       {FunctionZero(0x1C, {5, 10, 11, 7}), FunctionZero(0x1C, {6, 6, 6, 6})},
       {},
       {{16, 1, 6}, {17, 3, 11}}},
      {"every function of a device follows the function-0 record",
       {FunctionZero(0x18, {3, 4, 5, 7})},
       {},
       {{11, 1, 3}, {12, 2, 4}, {13, 3, 5}}},
      {"records of devices 0x12 and below are ignored",
       {FunctionZero(0x12, {11, 0, 0, 0}), FunctionZero(0x02, {10, 0, 0, 0})},
       {{0, 0xFF010012}, {1, 0xFF010002}},
       {}},
      {"records of a bus other than 0 are ignored",
       {PciInterruptRecord{1, 0x13, 0, {1, 1, 1, 1}, {3, 4, 5, 6}}, PciInterruptRecord{2, 0x1C, 2, {1, 0, 0, 0}, {9, 0, 0, 0}}},
       {},
       {}},
      {"a record of a function the block does not list changes nothing",
       {PciInterruptRecord{0, 0x1E, 5, {1, 0, 0, 0}, {9, 0, 0, 0}}},
       {},
       {}},
      {"the first pass reaches every entry of the device, the second only the first of a function",
       {FunctionZero(0x1A, {11, 0, 0, 0}), PciInterruptRecord{0, 0x1A, 1, {0, 0, 0, 1}, {0, 0, 0, 6}}},
       {{2, 0xFF01011A}, {3, 0xFF02011A}},
       {{15, 1, 11}, {2, 4, 6}, {3, 2, 0}}},
      // Entries 4-7 moved to functions 4-7 of device 0x14, their pins cleared.
      {"functions 4 to 7 without records take INTA to INTD of the function-0 record again",
       {FunctionZero(0x14, {3, 4, 5, 6})},
       {{4, 0xFF000414}, {5, 0xFF000514}, {6, 0xFF000614}, {7, 0xFF000714}},
       {{4, 1, 3}, {5, 2, 4}, {6, 3, 5}, {7, 4, 6}}},
      {"a function above 3 with a record of its own takes that record's pin",
       {FunctionZero(0x1C, {5, 10, 11, 7}), PciInterruptRecord{0, 0x1C, 5, {0, 0, 0, 1}, {0, 0, 0, 9}}},
       {{17, 0xFF00051C}},
       {{16, 1, 5}, {17, 4, 9}}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    PciInterruptBoard board;
    for (const auto& [entry, value] : c.entryPresets)
      board.fixture.PresetDword(PchInterruptBlockGuid, static_cast<uint16_t>(PchInterruptEntryOffset(entry)), value);
    std::vector<uint8_t> expected = board.Block();
    for (const Routing& r : c.expected) {
      expected[PchInterruptEntryOffset(r.entry) + PchInterruptEntryPin] = r.pin;
      expected[PchInterruptEntryOffset(r.entry) + PchInterruptEntryLine] = r.line;
    }
    board.PublishData(DataWith(c.records));
    board.Assign();
    const std::vector<uint8_t> after = board.Block();
    for (size_t j = 0; j < DefaultEntries; ++j) {
      const size_t at = PchInterruptEntryOffset(j);
      EXPECT_EQ(ReadU32(&after[at]), ReadU32(&expected[at])) << "entry " << j;
    }
    EXPECT_EQ(after, expected) << "nothing but pin and line of the entries changes";
  }
}

// The board's default data, which routes every default entry.
TEST(PciInterrupts, DefaultDataRoutesEveryEntry) {
  PciInterruptBoard board;
  board.PublishData(platform::DefaultPciInterruptData());
  board.Assign();
  // Entry 19 shows that the second pass ran: it is function 3 of device 0x1F, which the function-0
  // rule would give pin 4, yet pin 2 is expected, as a record of its own would name.
  const Routing expected[] = {{0, 1, 11}, {1, 2, 10}, {2, 3, 11}, {3, 4, 10}, {4, 1, 10}, {5, 2, 11}, {6, 3, 10},
                              {7, 4, 11}, {8, 1, 11}, {9, 1, 10}, {10, 1, 5}, {11, 1, 3}, {12, 2, 4}, {13, 3, 5},
                              {14, 1, 10}, {15, 1, 11}, {16, 1, 5}, {17, 3, 11}, {18, 1, 7}, {19, 2, 10}};
  for (const Routing& r : expected) {
    EXPECT_EQ(board.Pin(r.entry), r.pin) << "entry " << r.entry;
    EXPECT_EQ(board.Line(r.entry), r.line) << "entry " << r.entry;
  }
}

// Every way the step ends early leaves the block exactly as the silicon code made it.
TEST(PciInterrupts, StepsThatEndEarlyChangeNothing) {
  // The arrange step does all the setup, publishing included, because the loop copies the block
  // right after it and then runs the assignment.
  struct Case {
    const char* what;
    std::function<void(PciInterruptBoard&)> arrange;
  };
  // Changes the data before it is packed into the file, so the compressed stream is well formed
  // and the fault lies in what it unpacks to.
  const auto withData = [](auto change) {
    return [change](PciInterruptBoard& board) {
      PciInterruptData data = platform::DefaultPciInterruptData();
      change(data);
      board.PublishData(data);
    };
  };
  // Damages the bytes of the finished file instead, so the .lzma header or stream itself is wrong.
  // That header is one properties byte, a 4-byte dictionary size and an 8-byte uncompressed size.
  // A valid properties byte is below 9 * 5 * 5 = 225, which makes 225 the first invalid one.
  const auto withPayload = [](auto change) {
    return [change](PciInterruptBoard& board) {
      BoardFile file = platform::PciInterruptDataFile(platform::DefaultPciInterruptData());
      change(file.sections[0].bytes);
      board.PublishFile(file);
    };
  };
  const Case cases[] = {
      {"no entries (N = 0)",
       [](PciInterruptBoard& board) {
         // Sets the count to 0 while good data is still published, so the unchanged block comes
         // from the count and not from a missing file.
         board.fixture.PresetByte(PchInterruptBlockGuid, PchInterruptEntryCount, 0);
         board.PublishData(platform::DefaultPciInterruptData());
       }},
      {"no \"$PCIDATA\" in the data", withData([](PciInterruptData& d) { d.signature = false; })},
      {"no file in any volume", [](PciInterruptBoard& board) { board.Publish({VolumeWith({Raw(OtherFile, 16)})}); }},
      {"no volume at all", [](PciInterruptBoard& board) { board.Publish({}); }},
      {"upper 32 bits of the uncompressed size set", withPayload([](std::vector<uint8_t>& p) { p[LzmaUncompressedSizeOffset + 4] = 1; })},
      {"the top bit of the uncompressed size set", withPayload([](std::vector<uint8_t>& p) { p[LzmaUncompressedSizeOffset + 7] = 0x80; })},
      {"a stream that ends before the stated size",
       withPayload([](std::vector<uint8_t>& p) { p.resize(LzmaHeaderSize + (p.size() - LzmaHeaderSize) / 3); })},
      {"an invalid properties byte", withPayload([](std::vector<uint8_t>& p) { p[0] = 225; })},
      {"a file too short to hold the .lzma header",
       [](PciInterruptBoard& board) {
         // Three bytes against the 13 of a .lzma header: the file is found by its GUID, but its
         // size fields lie beyond its end.
         board.PublishFile({PciInterruptDataFileGuid, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, {}, 0, {0x5D, 0, 0}}}});
       }},
      {"output larger than the pool can hand out", withData([](PciInterruptData& d) { d.trailingBytes = 0x10000; })},
      {"no pages for the scratch",
       [](PciInterruptBoard& board) {
         board.PublishData(platform::DefaultPciInterruptData());
         platform::PeiCore& core = board.fixture.Core();
         // Counts the whole 4 KiB pages between the two ends of free memory, after publishing, so
         // that whatever publishing used is already gone.
         const uint32_t free = static_cast<uint32_t>((core.Memory().FreeTop() - core.Memory().FreeBottom()) / 0x1000);
         // Keeps free - 15 above 0; with fewer pages the unsigned subtraction would give 0 or wrap
         // round.
         ASSERT_GT(free, 15u);
         // Takes all but 15 pages as boot-services data (type 4). The scratch needs 16, so its
         // allocation falls one page short.
         ASSERT_NE(core.AllocatePages(4, free - 15), 0u);
       }},
      {"no PchInterruptBlock",
       [](PciInterruptBoard& board) {
         board.fixture.HideBlock(PchInterruptBlockGuid);
         board.PublishData(platform::DefaultPciInterruptData());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PciInterruptBoard board;
    c.arrange(board);
    // Taken after arrange, so a preset such as the zero count belongs to the reference and is not
    // mistaken for a change.
    const std::vector<uint8_t> before = board.Block();
    board.Assign();
    EXPECT_EQ(board.Block(), before);
  }
}

// Good data is published on purpose: with a table it would route entries, so the unchanged block
// is due to the null pointer.
TEST(PciInterrupts, WithoutPolicyTableNothingIsSearched) {
  PciInterruptBoard board;
  board.PublishData(platform::DefaultPciInterruptData());
  const std::vector<uint8_t> before = board.Block();
  board.fixture.Run([] { AssignPciInterrupts(nullptr); });
  EXPECT_EQ(board.Block(), before);
}

// The file is found in whichever reported volume holds it, after files of every other type.
TEST(PciInterrupts, FileIsFoundInALaterVolume) {
  PciInterruptBoard board;
  BoardFile peim = Raw(OtherFile, 40);
  peim.type = EFI_FV_FILETYPE_PEIM;
  board.Publish({VolumeWith({peim}), VolumeWith({Raw(MakeGuid("C2000000-0000-4000-8000-0000000000C2"), 8),
                                                 platform::PciInterruptDataFile(DataWith({FunctionZero(0x1E, {9, 0, 0, 0})}))})});
  board.Assign();
  EXPECT_EQ(board.Pin(18), 1);
  EXPECT_EQ(board.Line(18), 9);
}

// The output buffer and the 64 KiB scratch are taken from the PEI core and kept.
TEST(PciInterrupts, OutputFromPoolAndScratchFromBootServicesPages) {
  PciInterruptBoard board;
  const PciInterruptData data = platform::DefaultPciInterruptData();
  board.PublishData(data);
  platform::PeiCore& core = board.fixture.Core();
  // Pool memory grows up from the bottom of the free range and pages are taken down from its top,
  // so each end measures one kind of allocation.
  const uintptr_t poolBefore = core.Memory().FreeBottom();
  const uintptr_t pagesBefore = core.Memory().FreeTop();
  board.Assign();
  // A lower bound, since the pool may use more than the bytes asked for; the page side below can
  // be exact because 16 pages of 4 KiB are 0x10000 bytes.
  EXPECT_GE(core.Memory().FreeBottom() - poolBefore, platform::PciInterruptDataBytes(data).size());
  EXPECT_EQ(pagesBefore - core.Memory().FreeTop(), 0x10000u);
  // Looks at the lowest scratch page after the call has returned, where it must still be
  // allocated.
  EXPECT_EQ(core.Memory().StateOf(pagesBefore - 0x10000), platform::MemoryArena::PageState::Allocated);
  bool scratchPages = false;
  for (const auto& call : core.Records().pageAllocations)
    if (call.memoryType == EfiBootServicesData && call.pages == 16) scratchPages = true;
  EXPECT_TRUE(scratchPages) << "16 pages of boot-services data";
}

// ---- The passes over decompressed data ----

// A table that claims more records than the data holds: only the whole records inside the data
// are read, whatever lies in memory after it.
TEST(PciInterruptsFromData, RecordsPastTheDataAreNotRead) {
  PciInterruptData data = DataWith({FunctionZero(0x15, {11, 0, 0, 0}), FunctionZero(0x16, {10, 0, 0, 0}),
                                    FunctionZero(0x17, {5, 0, 0, 0})});
  // With nothing after the records, the full size ends at the third record, and each smaller size
  // below cuts into that record or leaves it out.
  data.trailingBytes = 0;
  const std::vector<uint8_t> bytes = platform::PciInterruptDataBytes(data);
  const size_t thirdRecord = data.tableOffset + PciDataRecordsOffset + 2 * PciDataRecordSize;
  struct Case {
    const char* what;
    size_t size;
    bool seventeen;  // whether the third record is used
  };
  const Case cases[] = {
      {"all three records inside", bytes.size(), true},
      {"the third record cut after its line fields", thirdRecord + PciDataRecordPinLine(0) + 2, false},
      {"the third record cut after its device", thirdRecord + PciDataRecordFunction + 1, false},
      {"the data ends where the third record starts", thirdRecord, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    policy_test::PolicyPlatform fixture;
    ConfigBlock* const block = reinterpret_cast<ConfigBlock*>(fixture.BlockAddress(PchInterruptBlockGuid));
    fixture.Run([&] { AssignPciInterruptsFromData(block, bytes.data(), c.size); });
    EXPECT_EQ(fixture.Field(PchInterruptBlockGuid, PchInterruptEntryOffset(8), 4), 0x0B010015u);
    EXPECT_EQ(fixture.Field(PchInterruptBlockGuid, PchInterruptEntryOffset(9), 4), 0x0A010016u);
    EXPECT_EQ(fixture.Field(PchInterruptBlockGuid, PchInterruptEntryOffset(10), 4), c.seventeen ? 0x05010017u : 0xFF010017u);
  }
}

TEST(PciInterruptsFromData, ATableWithoutRoomForItsCountHasNoRecords) {
  // "$PCIDATA" in the last 8 bytes, followed by a valid-looking record in memory past the data.
  std::vector<uint8_t> bytes(0x10 + 8 + 0x200, 0);
  std::memcpy(&bytes[0x10], "$PCIDATA", 8);
  WriteU32(&bytes[0x10 + PciDataRecordCountOffset], 1);
  uint8_t* const record = &bytes[0x10 + PciDataRecordsOffset];
  record[PciDataRecordDevice] = 0x15;
  record[PciDataRecordPinInUse(0)] = 1;
  record[PciDataRecordPinLine(0)] = 9;
  policy_test::PolicyPlatform fixture;
  const std::vector<uint8_t> before = fixture.Block(PchInterruptBlockGuid);
  ConfigBlock* const block = reinterpret_cast<ConfigBlock*>(fixture.BlockAddress(PchInterruptBlockGuid));
  // The size 0x18 is 0x10 + 8: the signature fits exactly, so the search can succeed, and not one
  // byte of the count is inside.
  fixture.Run([&] { AssignPciInterruptsFromData(block, bytes.data(), 0x18); });
  EXPECT_EQ(fixture.Block(PchInterruptBlockGuid), before);
}

// A count byte larger than the block: entries past the block's recorded size are neither read
// nor written.
TEST(PciInterruptsFromData, EntriesPastTheBlockSizeAreLeftAlone) {
  // Built by hand with 0x40 bytes, more than the size it records, so the entries past that size
  // are still in the buffer and can be checked after the call.
  std::vector<uint8_t> block(0x40, 0);
  WriteU16(&block[2], 0x28);  // two entries' room
  block[PchInterruptEntryCount] = 4;
  for (size_t j = 0; j < 4; ++j) WriteU32(&block[PchInterruptEntryOffset(j)], 0xFF010015u | (j << 8));
  const std::vector<uint8_t> bytes = platform::PciInterruptDataBytes(DataWith({FunctionZero(0x15, {3, 4, 5, 6})}));
  AssignPciInterruptsFromData(reinterpret_cast<ConfigBlock*>(block.data()), bytes.data(), bytes.size());
  EXPECT_EQ(ReadU32(&block[PchInterruptEntryOffset(0)]), 0x03010015u);
  EXPECT_EQ(ReadU32(&block[PchInterruptEntryOffset(1)]), 0x04020115u);
  EXPECT_EQ(ReadU32(&block[PchInterruptEntryOffset(2)]), 0xFF010215u) << "past the block";
  EXPECT_EQ(ReadU32(&block[PchInterruptEntryOffset(3)]), 0xFF010315u) << "past the block";
}

// ---- FindPciDataSignature ----

TEST(FindPciDataSignature, RefusesMissingBufferResultOrSize) {
  // Holds a real signature at its start, so a refusal comes from the bad argument and not from a
  // failed search.
  const uint8_t bytes[16] = {'$', 'P', 'C', 'I', 'D', 'A', 'T', 'A'};
  // A marker address that is compared and never read through; it shows that a refused call leaves
  // the caller's result as it was.
  const uint8_t* const untouched = reinterpret_cast<const uint8_t*>(0x1234);
  const uint8_t* table = untouched;
  EXPECT_EQ(FindPciDataSignature(nullptr, 16, &table), EFI_INVALID_PARAMETER);
  EXPECT_EQ(FindPciDataSignature(bytes, 0, &table), EFI_INVALID_PARAMETER);
  EXPECT_EQ(FindPciDataSignature(bytes, 16, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(table, untouched);
}

// Offset 56 is the last that fits in 64 bytes, as 56 + 8 = 64. At 57 the eighth byte is the first
// one past the size, so the signature must not be found.
TEST(FindPciDataSignature, FindsTheFirstWholeSignature) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<size_t> signatures;  // offsets of "$PCIDATA"
    std::optional<size_t> found;
  };
  const Case cases[] = {
      {"at the start", 64, {0}, 0},
      {"at an odd offset", 64, {13}, 13},
      {"the first of two", 64, {40, 9}, 9},
      {"at the last offset where all eight bytes fit", 64, {56}, 56},
      {"cut by the end of the data", 64, {57}, std::nullopt},
      {"none", 64, {}, std::nullopt},
      {"fewer than eight bytes", 7, {}, std::nullopt},
      {"exactly the signature", 8, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 16 extra bytes let the signature at 57 be written whole, so a search that ran past the
    // size would find it. The '$' filling offers a possible first character at each position,
    // which a search must get past without skipping the real start.
    std::vector<uint8_t> bytes(c.size + 16, 0x24);  // '$' everywhere else, and past the end
    for (size_t at : c.signatures) std::memcpy(&bytes[at], "$PCIDATA", 8);
    const uint8_t* table = nullptr;
    const EFI_STATUS status = FindPciDataSignature(bytes.data(), c.size, &table);
    if (c.found) {
      EXPECT_EQ(status, EFI_SUCCESS);
      EXPECT_EQ(table, bytes.data() + *c.found);
    } else {
      EXPECT_EQ(status, EFI_NOT_FOUND);
      // The pointer was null before the call, so this shows that a failed search does not hand out
      // an address.
      EXPECT_EQ(table, nullptr);
    }
  }
}

// The texts differ from the signature in the last character, the first, the letter case, and by a
// space in the middle, so the comparison has to cover all eight bytes exactly.
TEST(FindPciDataSignature, NearMissesAreNotSignatures) {
  for (const char* text : {"$PCIDATB", "#PCIDATA", "$pcidata", "$PCI DATA"}) {
    SCOPED_TRACE(text);
    std::vector<uint8_t> bytes(32, 0);
    // Copies the characters without the terminator. The longest text has 9, which from offset 4
    // ends at 13, well inside the 32 zeroed bytes.
    std::memcpy(bytes.data() + 4, text, std::strlen(text));
    const uint8_t* table = nullptr;
    EXPECT_EQ(FindPciDataSignature(bytes.data(), bytes.size(), &table), EFI_NOT_FOUND);
  }
}

}  // namespace
