// The access log's capacity, its off switch and its queries.
#include <gtest/gtest.h>

#include "platform/text/access_text.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Drives a Machine with port, memory and MSR accesses and checks what its log keeps, counts as
// dropped, matches and prints. At capacity the oldest records stay and later ones add to Dropped.
// Lowering the capacity cuts the newest records and adds them to the same count, which lasts until
// Clear: five writes at capacity 3 drop two, and going down to 1 drops two more, four together.
TEST(MachineAccessLogTest, CapacityKeepsTheOldestAndCountsTheRest) {
  Machine machine;
  machine.Log().SetCapacity(3);
  for (uint32_t i = 0; i < 5; ++i) machine.IoWrite(0x80, AccessWidth::Byte, i);
  ASSERT_EQ(machine.Log().Entries().size(), 3u);
  EXPECT_EQ(machine.Log().Entries().back().value, 2u);
  EXPECT_EQ(machine.Log().Dropped(), 2u);

  machine.Log().SetCapacity(1);
  EXPECT_EQ(machine.Log().Entries().size(), 1u);
  EXPECT_EQ(machine.Log().Dropped(), 4u);
  machine.Log().Clear();
  EXPECT_EQ(machine.Log().Dropped(), 0u);
}

TEST(MachineAccessLogTest, DefaultCapacityHoldsAFewHundredThousand) {
  Machine machine;
  EXPECT_GE(machine.Log().Capacity(), 200000u);
}

// The calls made while the log is off leave neither a record nor a drop, so the write of 2 is the
// first entry afterwards.
TEST(MachineAccessLogTest, SwitchedOffRecordsAndCountsNothing) {
  Machine machine;
  machine.Log().SetEnabled(false);
  machine.IoWrite(0x80, AccessWidth::Byte, 1);
  machine.SetMsr(0x10, 5);
  (void)machine.ReadMsr(0x10);
  machine.Log().SetEnabled(true);
  machine.IoWrite(0x80, AccessWidth::Byte, 2);
  ASSERT_EQ(machine.Log().Entries().size(), 1u);
  EXPECT_EQ(machine.Log().Entries()[0].value, 2u);
  EXPECT_EQ(machine.Log().Dropped(), 0u);
}

// A reader that keeps some kinds only must see what it would find in a full log, also where the
// capacity cuts: the records it turns away still take their place.
TEST(MachineAccessLogTest, KeepingSomeRecordsKeepsThoseAFullLogKeeps) {
  // Port and MSR writes alternate, so a cut by capacity falls between the kinds. At capacity 3 the
  // full log holds port, MSR, port, and the filtered one may keep just the single MSR write.
  const auto drive = [](Machine& machine) {
    for (uint32_t i = 0; i < 6; ++i) {
      machine.IoWrite(0x80, AccessWidth::Byte, i);
      machine.WriteMsr(0x200 + i, i);
    }
  };
  for (const size_t capacity : {size_t{3}, size_t{8}, size_t{100}}) {
    Machine full;
    full.Log().SetCapacity(capacity);
    drive(full);
    Machine keeping;
    keeping.Log().SetCapacity(capacity);
    // Set before the accesses are made, because it acts on records as they arrive.
    keeping.Log().KeepOnly([](const AccessRecord& record) { return record.kind == AccessKind::Msr; });
    drive(keeping);
    EXPECT_EQ(keeping.Log().Entries(), full.Log().Matching({AccessKind::Msr, {}, {}, {}})) << capacity;
    EXPECT_EQ(keeping.Log().Dropped(), full.Log().Dropped()) << capacity;
  }
}

TEST(MachineAccessLogTest, FilterMatchesEveryGivenField) {
  Machine machine;
  machine.IoWrite(0x80, AccessWidth::Word, 0x9600);
  machine.IoWrite(0x80, AccessWidth::Byte, 0x01);
  (void)machine.IoRead(0x80, AccessWidth::Word);
  machine.MemWrite(0x80, AccessWidth::Word, 0);
  // The filter fields are kind, direction, address and width; an empty one matches anything. The
  // port read counts here as well, since no direction is given.
  EXPECT_EQ(machine.Log().Count({AccessKind::Io, {}, 0x80, {}}), 3u);
  EXPECT_EQ(machine.Log().Count({AccessKind::Io, AccessDirection::Write, 0x80, AccessWidth::Word}), 1u);
  // Without a kind the memory write at 0x80 joins the two word cycles on the port.
  EXPECT_EQ(machine.Log().Count({{}, {}, 0x80, AccessWidth::Word}), 3u);
  EXPECT_EQ(machine.Log().Count({}), 4u);
}

// The time is right-aligned in 12 columns. A port has 4 address digits and an MSR 8, while the
// value has two digits for each byte of the width.
TEST(MachineAccessLogTest, RecordsReadAsText) {
  const AccessRecord record{AccessKind::Io, AccessDirection::Write, 0x80, AccessWidth::Word, 0x9600, 1000};
  EXPECT_EQ(FormatAccess(record), "        1000 ns  io    write 0x0080  w2 0x9600");
  const AccessRecord msr{AccessKind::Msr, AccessDirection::Read, 0xCE, AccessWidth::Qword, 0x1200000C00, 0};
  EXPECT_EQ(FormatAccess(msr), "           0 ns  msr   read  0x000000CE  w8 0x0000001200000C00");
}

}  // namespace
}  // namespace platform
