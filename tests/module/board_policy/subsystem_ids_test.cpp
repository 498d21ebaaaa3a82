// The board's subsystem IDs: which functions get them, where a bridge keeps its register, the
// replacement tables of other modules, and the capability walk's bound on a list that never ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "module/board_policy/board_subsystem_id.h"
#include "module/board_policy/subsystem_ids.h"
#include "module/pi/subsystem_id_table.h"
#include "tests/module/board_policy/board_policy_platform.h"

namespace {

using board_policy_test::BoardPolicyPlatform;
using platform::BoardPciFunctionSettings;
using platform::PciCapability;

constexpr uint32_t BoardValue = (uint32_t{BoardSubsystemId} << 16) | BoardSubsystemVendorId;
constexpr uint32_t BridgeClass = 0x06040000;
constexpr uint32_t UsbClass = 0x0C033000;

BoardPciFunctionSettings Function(uint8_t device, uint8_t function, uint32_t classRevision = UsbClass,
                                  std::vector<PciCapability> capabilities = {}) {
  BoardPciFunctionSettings s;
  s.device = device;
  s.function = function;
  s.deviceId = 0xA000 + device * 8 + function;
  s.classRevision = classRevision;
  s.headerType = (classRevision >> 16) == 0x0604 ? 1 : 0;
  s.capabilities = std::move(capabilities);
  return s;
}

EFI_STATUS Program(BoardPolicyPlatform& platform) {
  return platform.Run([&] { return ProgramSubsystemIds(platform.PostMemTable()); });
}

TEST(SubsystemIds, SetsTheFlagAndWritesEveryPresentFunctionOfBothTables) {
  BoardPolicyPlatform platform;
  platform.AddFunction(Function(2, 0, 0x03000000));  // graphics, system-agent table
  platform.AddFunction(Function(20, 0));             // xHCI, PCH table
  platform.AddFunction(Function(22, 3));
  platform.Machine().Log().Clear();
  ASSERT_EQ(Program(platform), EFI_SUCCESS);

  EXPECT_EQ(platform.Field(SiOptionBlockGuid, 0x1D, 1), 1u);
  EXPECT_EQ(platform.ConfigWrites(2, 0, 0x2C), std::vector<uint64_t>{BoardValue});
  EXPECT_EQ(platform.ConfigWrites(20, 0, 0x2C), std::vector<uint64_t>{BoardValue});
  // Named twice in the PCH table: written twice with the same value.
  EXPECT_EQ(platform.ConfigWrites(22, 3, 0x2C), (std::vector<uint64_t>{BoardValue, BoardValue}));
  EXPECT_EQ(platform.Machine().Pci().Find(platform::PciLocation(platform::PciBus(0), platform::PciDeviceNumber(22),
                                                                 platform::PciFunctionNumber(3)))
                ->Peek(0x2C, platform::AccessWidth::Dword),
            BoardValue);
  // The fixture's chipset models 0:0.0, 0:22.0, 0:31.0, 0:31.1, 0:31.3 and the root ports 0:28.0-7;
  // with the three above that is every function either table names and finds. The root ports are
  // bridges that keep the register behind capability 0x0D at 0x90, so theirs is at 0x94. Absent
  // functions are read and passed over.
  std::vector<std::string> writes = platform.AllConfigWrites();
  std::sort(writes.begin(), writes.end());
  EXPECT_EQ(writes, (std::vector<std::string>{"0.0+44", "2.0+44", "20.0+44", "22.0+44", "22.3+44", "22.3+44",
                                              "28.0+148", "28.1+148", "28.2+148", "28.3+148", "28.4+148", "28.5+148",
                                              "28.6+148", "28.7+148", "31.0+44", "31.1+44", "31.3+44"}));
  EXPECT_EQ(platform.Machine().GuestErrors().Messages(), std::vector<std::string>{});
}

TEST(SubsystemIds, WithoutSiOptionBlockNothingIsReadOrWritten) {
  BoardPolicyPlatform platform;
  platform.AddFunction(Function(20, 0));
  platform.HideBlock(SiOptionBlockGuid);
  platform.Machine().Log().Clear();
  EXPECT_EQ(Program(platform), EFI_NOT_FOUND);
  EXPECT_TRUE(platform.Machine().Log().Entries().empty());
}

// ---- Where the register is ----

struct OffsetCase {
  const char* Label;
  uint32_t ClassRevision;
  uint8_t HeaderType;
  std::vector<PciCapability> Capabilities;
  std::optional<uint16_t> Status;  // default: capability bit set when the list is not empty
  uint32_t Capability;             // FindBridgeSsidCapability
  uint32_t Register;               // SsidRegisterOffset
  bool BoardMayDescribe = true;    // false: a list a board's settings refuse
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.Label; }

const OffsetCase OffsetCases[] = {
    {"PlainFunction", UsbClass, 0, {}, std::nullopt, 0, 0x2C},
    {"PlainFunctionWithCapability0D", UsbClass, 0, {{0x80, 0x0D, 0}}, std::nullopt, 0x80, 0x2C},
    {"BridgeWithoutCapability0D", BridgeClass, 1, {{0x40, 0x01, 0x50}, {0x50, 0x10, 0}}, std::nullopt, 0, 0x2C},
    {"BridgeWithCapability0DThird", BridgeClass, 1, {{0x40, 0x01, 0x80}, {0x80, 0x05, 0x88}, {0x88, 0x0D, 0x90},
                                                      {0x90, 0x10, 0}}, std::nullopt, 0x88, 0x8C},
    {"BridgeWithCapability0DBelow40", BridgeClass, 1, {{0x40, 0x01, 0x38}, {0x38, 0x0D, 0}}, std::nullopt, 0, 0x2C,
     false},
    {"BridgeWithCapability0DAt40", BridgeClass, 1, {{0x40, 0x0D, 0}}, std::nullopt, 0x40, 0x44},
    {"BridgeWithoutStatusBit", BridgeClass, 1, {{0x40, 0x0D, 0}}, uint16_t{0}, 0, 0x2C},
    {"BridgeListEndsWithFF", BridgeClass, 1, {{0x40, 0xFF, 0x50}, {0x50, 0x0D, 0}}, std::nullopt, 0, 0x2C},
    {"MultiFunctionBridge", BridgeClass, 0x81, {{0x60, 0x0D, 0}}, std::nullopt, 0x60, 0x64},
    {"CardBusLayoutListAt14", BridgeClass, 2, {{0x70, 0x0D, 0}}, std::nullopt, 0x70, 0x74},
};

class RegisterOffsets : public testing::TestWithParam<OffsetCase> {};

TEST_P(RegisterOffsets, FollowTheBridgesCapabilityList) {
  const OffsetCase& c = GetParam();
  BoardPolicyPlatform platform;
  BoardPciFunctionSettings settings = Function(29, 2, c.ClassRevision, c.Capabilities);
  settings.headerType = c.HeaderType;
  settings.status = c.Status;
  platform.AddFunction(settings, c.BoardMayDescribe);
  EXPECT_EQ(platform.Run([] { return FindBridgeSsidCapability(0, 29, 2); }), c.Capability);
  EXPECT_EQ(platform.Run([] { return SsidRegisterOffset(0, 29, 2); }), c.Register);

  platform.Machine().Log().Clear();
  ASSERT_EQ(Program(platform), EFI_SUCCESS);
  EXPECT_EQ(platform.ConfigWrites(29, 2, static_cast<uint16_t>(c.Register)), std::vector<uint64_t>{BoardValue});
}

INSTANTIATE_TEST_SUITE_P(Functions, RegisterOffsets, testing::ValuesIn(OffsetCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// A list that runs back on itself. Past a bound far above what the walk may take, the harness
// ends the list (the entry turns into an end marker), so that a walk without a bound fails this
// test instead of hanging it.
TEST(CapabilityWalk, ALoopingListEndsTheWalkWithinTheStepBound) {
  constexpr int HarnessReadLimit = 4096;
  for (const auto& loop : std::vector<std::vector<PciCapability>>{
           {{0x40, 0x01, 0x40}},                                      // points at itself
           {{0x40, 0x01, 0x50}, {0x50, 0x05, 0x60}, {0x60, 0x10, 0x50}},  // back to the second
       }) {
    BoardPolicyPlatform platform;
    platform::BoardPciFunction& bridge = platform.AddFunction(Function(29, 0, BridgeClass, loop));
    int headerReads = 0;
    bridge.Function().SetReadHook([&](uint16_t offset, platform::AccessWidth) {
      if (offset < 0x40) return;
      if (++headerReads == HarnessReadLimit) bridge.Function().Poke(offset, platform::AccessWidth::Word, 0x00FF);
    });
    EXPECT_EQ(platform.Run([] { return FindBridgeSsidCapability(0, 29, 0); }), 0u);
    EXPECT_LE(headerReads, static_cast<int>(CapabilityWalkMostSteps));
    EXPECT_GE(headerReads, static_cast<int>(CapabilityWalkMostSteps) - 2);  // the walk went round, not out

    headerReads = 0;
    platform.Machine().Log().Clear();
    ASSERT_EQ(Program(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.ConfigWrites(29, 0, 0x2C), std::vector<uint64_t>{BoardValue});
  }
}

// The longest list the space can hold is walked to its end: capability 0x0D as the 47th entry.
TEST(CapabilityWalk, ALongListIsWalkedToTheEnd) {
  std::vector<PciCapability> chain;
  for (uint8_t offset = 0x40; offset < 0xF8; offset += 4) chain.push_back({offset, 0x09, static_cast<uint8_t>(offset + 4)});
  chain.push_back({0xF8, 0x0D, 0});
  ASSERT_EQ(chain.size(), 47u);
  BoardPolicyPlatform platform;
  platform.AddFunction(Function(1, 0, BridgeClass, chain));
  EXPECT_EQ(platform.Run([] { return SsidRegisterOffset(0, 1, 0); }), 0xFCu);
}

// Capability 0x0D in the last dword of the 256-byte space puts its register at 0x100: the write
// goes to that register of the bridge itself, not into the next function's address.
TEST(SubsystemIds, ARegisterPastFFStaysOnTheBridge) {
  BoardPolicyPlatform platform;
  auto header = platform::StandardHeader({0x8086, 0xA0E8, BridgeClass, 1, 0x0010});
  std::vector<platform::PciRegister> registers(header.begin(), header.end());
  registers.push_back({0x34, platform::AccessWidth::Byte, 0xFC, 0, "CAPPTR"});
  registers.push_back({0xFC, platform::AccessWidth::Word, 0x000D, 0, "CAPHDR"});
  registers.push_back({0x100, platform::AccessWidth::Dword, 0, 0xFFFFFFFF, "SSVID_SSID"});
  platform::PciFunction bridge("bridge", registers);
  platform.Machine().Pci().Attach(
      platform::PciLocation(platform::PciBus(0), platform::PciDeviceNumber(29), platform::PciFunctionNumber(4)), bridge);
  platform.AddFunction(Function(29, 5));

  EXPECT_EQ(platform.Run([] { return SsidRegisterOffset(0, 29, 4); }), 0x100u);
  platform.Machine().Log().Clear();
  ASSERT_EQ(Program(platform), EFI_SUCCESS);
  EXPECT_EQ(bridge.Peek(0x100, platform::AccessWidth::Dword), BoardValue);
  EXPECT_EQ(platform.ConfigWrites(29, 5, 0x00), std::vector<uint64_t>{});
  EXPECT_EQ(platform.ConfigWrites(29, 5, 0x2C), std::vector<uint64_t>{BoardValue});
  platform.Machine().Pci().Detach(
      platform::PciLocation(platform::PciBus(0), platform::PciDeviceNumber(29), platform::PciFunctionNumber(4)));
}

// ---- Replacement tables ----

std::vector<SsidEntry> Table(std::initializer_list<SsidEntry> entries, bool terminated = true) {
  std::vector<SsidEntry> table(entries);
  if (terminated) table.push_back({0xFFFFFFFF, 0xFFFFFFFF, 0, 0});
  return table;
}

SsidEntry Entry(uint8_t device, uint8_t function, uint32_t value) {
  return {(uint32_t{device} << 16) | (uint32_t{function} << 8), 0, value, 0};
}

TEST(SubsystemIds, ReplacementTablesTakeThePlaceOfTheBoardsOwn) {
  BoardPolicyPlatform platform;
  platform.AddFunction(Function(2, 0, 0x03000000));
  platform.AddFunction(Function(20, 0));
  platform.AddFunction(Function(23, 0));
  // Device 40 cannot be addressed: the read fails and the entry is passed over.
  const auto sa = Table({Entry(20, 0, 0x11112222), Entry(40, 0, 0x33334444)});
  const auto pch = Table({Entry(23, 0, SsidSkipValue), Entry(2, 0, 0x55556666)});
  SaSsidTablePpi saPpi{sa.data()};
  PchSsidTablePpi pchPpi{0, pch.data()};
  ASSERT_EQ(platform.Core().InstallPpi(SaSsidTablePpiGuid, &saPpi), EFI_SUCCESS);
  ASSERT_EQ(platform.Core().InstallPpi(PchSsidTablePpiGuid, &pchPpi), EFI_SUCCESS);
  platform.Machine().Log().Clear();
  ASSERT_EQ(Program(platform), EFI_SUCCESS);

  EXPECT_EQ(platform.AllConfigWrites(), (std::vector<std::string>{"20.0+44", "2.0+44"}));
  EXPECT_EQ(platform.ConfigWrites(20, 0, 0x2C), std::vector<uint64_t>{0x11112222});
  EXPECT_EQ(platform.ConfigWrites(2, 0, 0x2C), std::vector<uint64_t>{0x55556666});
}

TEST(SubsystemIds, AReplacementWithoutATableLeavesTheBuiltInOne) {
  BoardPolicyPlatform platform;
  platform.AddFunction(Function(2, 0, 0x03000000));
  platform.AddFunction(Function(23, 0));
  SaSsidTablePpi saPpi{nullptr};
  const auto decoy = Table({Entry(2, 0, 0x77778888)});
  // Offset 0 of the PCH PPI is not its table field.
  PchSsidTablePpi pchPpi{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(decoy.data())), nullptr};
  ASSERT_EQ(platform.Core().InstallPpi(SaSsidTablePpiGuid, &saPpi), EFI_SUCCESS);
  ASSERT_EQ(platform.Core().InstallPpi(PchSsidTablePpiGuid, &pchPpi), EFI_SUCCESS);
  platform.Machine().Log().Clear();
  ASSERT_EQ(Program(platform), EFI_SUCCESS);
  EXPECT_EQ(platform.ConfigWrites(2, 0, 0x2C), std::vector<uint64_t>{BoardValue});
  EXPECT_EQ(platform.ConfigWrites(23, 0, 0x2C), std::vector<uint64_t>{BoardValue});
}

TEST(SubsystemIds, AReplacementTableWithoutTerminatorIsCutAfter70Entries) {
  BoardPolicyPlatform platform;
  platform.AddFunction(Function(2, 0, 0x03000000));
  platform.AddFunction(Function(4, 0));
  // 70 entries for 0:2.0, then one for 0:4.0 that must not be reached; no terminator.
  std::vector<SsidEntry> sa(70, Entry(2, 0, 0x12345678));
  sa.push_back(Entry(4, 0, 0x12345678));
  SaSsidTablePpi saPpi{sa.data()};
  ASSERT_EQ(platform.Core().InstallPpi(SaSsidTablePpiGuid, &saPpi), EFI_SUCCESS);
  platform.Machine().Log().Clear();
  ASSERT_EQ(Program(platform), EFI_SUCCESS);
  EXPECT_EQ(platform.ConfigWrites(2, 0, 0x2C).size(), 70u);
  EXPECT_TRUE(platform.ConfigWrites(4, 0, 0x2C).empty());
}

}  // namespace
