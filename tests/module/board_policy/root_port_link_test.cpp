// The root-port link check on the simulated root ports: what it writes for each kind of link, the
// flag it leaves in PchRootPortBlock, and the time it waits, measured on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/board_policy/root_port_link.h"
#include "module/pi/guids.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/stall_ppi.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

using platform::AccessDirection;
using platform::AccessKind;
using platform::AccessRecord;
using platform::AccessWidth;
using platform::RootPortLink;

constexpr uint16_t RootPortBlockSize = 0x4E4;
constexpr UINTN PchSetupSize = 1919;

// A post-memory table with one block: PchRootPortBlock (or another GUID, or a shorter one).
class OneBlockTable {
 public:
  explicit OneBlockTable(const EFI_GUID& guid = PchRootPortBlockGuid, uint16_t blockSize = RootPortBlockSize)
      : storage_((sizeof(PolicyTable) + blockSize + 7) / 8, 0) {
    auto* table = reinterpret_cast<PolicyTable*>(storage_.data());
    table->Header.Header.HobLength = static_cast<uint16_t>(sizeof(PolicyTable) + blockSize);
    table->BlockCount = 1;
    auto* block = reinterpret_cast<ConfigBlock*>(Bytes() + sizeof(PolicyTable));
    block->Header.Header.HobLength = blockSize;
    block->Header.Name = guid;
  }
  PolicyTable* Table() { return reinterpret_cast<PolicyTable*>(storage_.data()); }
  uint8_t& Flag(unsigned port) { return Bytes()[sizeof(PolicyTable) + 0x43 + 44 * port]; }
  // Every byte of the block but the flag of `port`.
  std::vector<uint8_t> BlockBytesBut(unsigned port) {
    std::vector<uint8_t> bytes(Bytes() + sizeof(PolicyTable), Bytes() + sizeof(PolicyTable) + RootPortBlockSize);
    bytes[0x43 + 44 * port] = 0;
    return bytes;
  }

 private:
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(storage_.data()); }
  std::vector<uint64_t> storage_;
};

struct Board {
  explicit Board(const platform::ChipsetSettings& settings = {}, bool withStall = true)
      : scope(machine), chipset(platform::InstallChipset(machine, settings)), core(machine), pchSetup(PchSetupSize, 0) {
    if (withStall) {
      EXPECT_EQ(stall.Install(core), EFI_SUCCESS);
    }
    for (unsigned i = 0; i < RootPortCount; ++i) pchSetup[PchSetupRootPortCheckOffset + i] = 1;
  }

  // Runs the check on the module stack and gives the virtual time it took.
  uint64_t Check(unsigned port, const EFI_PEI_STALL_PPI* stallPpi) {
    const uint64_t start = machine.NowNs();
    core.CallOnModuleStack([&] {
      CheckRootPortLink(core.ServicesLocation(), stallPpi, port, table.Table(), pchSetup.data());
      return 0;
    });
    return machine.NowNs() - start;
  }
  uint64_t Check(unsigned port) { return Check(port, stall.Interface()); }

  // Configuration writes the check made to root port `port`'s registers, as (offset, value).
  std::vector<std::pair<uint16_t, uint32_t>> PortWrites(uint8_t function) const {
    std::vector<std::pair<uint16_t, uint32_t>> writes;
    const uint32_t base = platform::PciEcamWindow::Base + (28u << 15) + (uint32_t{function} << 12);
    for (const AccessRecord& r : machine.Log().Entries())
      if (r.kind == AccessKind::Memory && r.direction == AccessDirection::Write && r.address >= base &&
          r.address < base + 0x1000)
        writes.emplace_back(static_cast<uint16_t>(r.address - base), static_cast<uint32_t>(r.value));
    return writes;
  }
  size_t Probes() const {
    return machine.Log().Count({AccessKind::Memory, AccessDirection::Read, platform::PciEcamWindow::Base + (1u << 20),
                                AccessWidth::Word});
  }
  std::vector<uint32_t> Stalls() const {
    std::vector<uint32_t> us;
    for (const platform::StallCall& call : stall.Calls()) us.push_back(call.microseconds);
    return us;
  }

  platform::Machine machine;
  platform::ActiveMachineScope scope;
  platform::Chipset chipset;
  platform::PeiCore core;
  platform::StallPpi stall;
  OneBlockTable table;
  std::vector<uint8_t> pchSetup;
};

platform::ChipsetSettings WithLink(unsigned port, RootPortLink link) {
  platform::ChipsetSettings settings;
  settings.rootPorts.ports[port].link = link;
  return settings;
}

using Writes = std::vector<std::pair<uint16_t, uint32_t>>;

// Link control 2 resets to 3 (8 GT/s), so the 2.5 GT/s setting writes 1; 0xD8 resets to 0x2000.
const Writes Lend = {{0x18, 0x00010100}};
const Writes Retrain = {{0x50, 0x10}, {0x50, 0x20}};
const Writes SpeedChange = {{0x70, 0x01}, {0xD8, 0x0001}};
const Writes TakeBack = {{0x18, 0xFF000000}};

Writes Join(std::initializer_list<Writes> parts) {
  Writes all;
  for (const Writes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(CheckRootPortLink, EachKindOfLinkEndsAtItsStep) {
  struct Case {
    const char* name;
    RootPortLink link;
    Writes writes;
    size_t probes;
    std::vector<uint32_t> stalls;
    uint8_t flag;
  };
  const Case cases[] = {
      {"present at once", RootPortLink::Present, Join({Lend, TakeBack}), 1, {}, 0},
      {"after the first retrain", RootPortLink::AfterRetrain, Join({Lend, Retrain, TakeBack}), 2, {500, 400000}, 0},
      {"after the link-control-2 change", RootPortLink::AfterSpeedChange, Join({Lend, Retrain, SpeedChange, TakeBack}), 3,
       {500, 400000, 200000, 200000}, 1},
      {"after the second retrain", RootPortLink::AfterSlowRetrain, Join({Lend, Retrain, SpeedChange, Retrain, TakeBack}),
       4, {500, 400000, 200000, 200000, 500, 400000}, 0},
      {"never", RootPortLink::Never, Join({Lend, Retrain, SpeedChange, Retrain, TakeBack}), 4,
       {500, 400000, 200000, 200000, 500, 400000}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board(WithLink(2, c.link));
    const uint64_t waited = board.Check(2);
    EXPECT_EQ(board.PortWrites(2), c.writes);
    EXPECT_EQ(board.Probes(), c.probes);
    EXPECT_EQ(board.Stalls(), c.stalls);
    uint64_t stalledUs = 0;
    for (uint32_t us : c.stalls) stalledUs += us;
    // The stalls are all the time the check takes.
    EXPECT_EQ(waited, stalledUs * 1000);
    EXPECT_EQ(board.table.Flag(2), c.flag);
    EXPECT_EQ(board.table.BlockBytesBut(2), std::vector<uint8_t>(OneBlockTable().BlockBytesBut(2)));
    EXPECT_TRUE(board.machine.GuestErrors().Empty()) << testing::PrintToString(board.machine.GuestErrors().Messages());
    // The bus is taken back: nothing answers behind the port any more.
    EXPECT_FALSE(board.chipset.rootPorts[2]->EndpointLocation().has_value());
  }
}

TEST(CheckRootPortLink, NoDeviceCostsOnePointTwoSecondsAndAMillisecondOfWaiting) {
  Board board;  // port 1 is an empty slot
  EXPECT_EQ(board.Check(1), (1200000u + 1000u) * 1000u);
  EXPECT_EQ(board.table.Flag(1), 1);
}

TEST(CheckRootPortLink, APortThatIsMarkedAlreadyOrNotAskedForIsNotExamined) {
  struct Case {
    const char* name;
    uint8_t flag;
    uint8_t pchSetupByte;
  };
  for (const Case& c : {Case{"flag already 1", 1, 1}, Case{"flag 2", 2, 1}, Case{"PchSetup byte 0", 0, 0}}) {
    SCOPED_TRACE(c.name);
    Board board;
    board.table.Flag(3) = c.flag;
    board.pchSetup[PchSetupRootPortCheckOffset + 3] = c.pchSetupByte;
    EXPECT_EQ(board.Check(3), 0u);
    EXPECT_EQ(board.table.Flag(3), c.flag);
    EXPECT_TRUE(board.machine.Log().Entries().empty());
    EXPECT_TRUE(board.stall.Calls().empty());
  }
}

TEST(CheckRootPortLink, WithoutTheBlockOrItsEntryNothingIsTouched) {
  for (const OneBlockTable& table : {OneBlockTable(PchGeneralBlockGuid), OneBlockTable(PchRootPortBlockGuid, 0x43 + 44 * 5)}) {
    Board board;
    board.table = table;
    EXPECT_EQ(board.Check(5), 0u);
    EXPECT_TRUE(board.machine.Log().Entries().empty());
  }
  // The entry of port 4 ends inside that short block: port 4 is still examined.
  Board board;
  board.table = OneBlockTable(PchRootPortBlockGuid, 0x43 + 44 * 5);
  board.Check(4);
  EXPECT_EQ(board.PortWrites(4), Join({Lend, TakeBack}));
}

TEST(CheckRootPortLink, FollowsTheControllersFunctionNumbers) {
  platform::ChipsetSettings settings = WithLink(5, RootPortLink::AfterRetrain);
  settings.rootPorts.functions = {0, 1, 2, 3, 6, 7, 4, 5};  // root port 5 answers at function 7
  Board board(settings);
  board.Check(5);
  EXPECT_EQ(board.PortWrites(7), Join({Lend, Retrain, TakeBack}));
  EXPECT_EQ(board.table.Flag(5), 0);
  EXPECT_TRUE(board.PortWrites(5).empty());
}

// Without a stall PPI the waits are made on the PM timer: the time still passes, and the check
// reaches the same outcome.
TEST(CheckRootPortLink, WithoutAStallPpiTheWaitsAreMadeOnTheTimer) {
  Board board(WithLink(0, RootPortLink::AfterRetrain), false);
  const uint64_t waited = board.Check(0, nullptr);
  EXPECT_GE(waited, 400500u * 1000u);
  EXPECT_LT(waited, 400600u * 1000u);
  // The timer's reads fill the access log; the port's own record shows the sequence.
  const auto& sessions = board.chipset.rootPorts[0]->Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(sessions[0].endNs.has_value());
  EXPECT_EQ(sessions[0].retrains, 1u);
  EXPECT_FALSE(sessions[0].speedChanged);
  ASSERT_TRUE(sessions[0].answered.has_value());
  EXPECT_EQ(sessions[0].answered->retrains, 1u);
  EXPECT_EQ(board.table.Flag(0), 0);
}

TEST(CheckRootPortLink, PortsPastTheTableAreRefused) {
  Board board;
  EXPECT_EQ(board.Check(8), 0u);
  EXPECT_TRUE(board.machine.Log().Entries().empty());
}

TEST(RootPortLocation, ReadsTheFunctionFromTheControllersRegister) {
  platform::ChipsetSettings settings;
  settings.rootPorts.functions = {3, 1, 2, 0, 7, 5, 6, 4};
  Board board(settings);
  const uint8_t expected[] = {3, 1, 2, 0, 7, 5, 6, 4};
  for (unsigned port = 0; port < RootPortCount; ++port) {
    SCOPED_TRACE(port);
    uint8_t device = 0, function = 0xEE;
    EXPECT_EQ(board.core.CallOnModuleStack([&] { return RootPortLocation(port, &device, &function); }), EFI_SUCCESS);
    EXPECT_EQ(device, 0x1C);
    EXPECT_EQ(function, expected[port]);
  }
  // Ports 0-3 read their controller behind port 0x80, ports 4-7 the one behind 0x81.
  EXPECT_EQ(board.machine.Log().Count({AccessKind::Memory, AccessDirection::Read, 0xFD800000, AccessWidth::Dword}), 4u);
  EXPECT_EQ(board.machine.Log().Count({AccessKind::Memory, AccessDirection::Read, 0xFD810000, AccessWidth::Dword}), 4u);
}

TEST(RootPortLocation, RefusesPortsFromEightOnAndNullOutputs) {
  Board board;
  for (const UINTN port : {UINTN{8}, UINTN{9}, UINTN{0xFFFFFFFF}}) {
    uint8_t device = 0xAA, function = 0xBB;
    EXPECT_EQ(RootPortLocation(port, &device, &function), EFI_INVALID_PARAMETER);
    EXPECT_EQ(device, 0xAA);
    EXPECT_EQ(function, 0xBB);
  }
  uint8_t device = 0;
  EXPECT_EQ(RootPortLocation(0, &device, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(RootPortLocation(0, nullptr, &device), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(board.machine.Log().Entries().empty());
}

}  // namespace
