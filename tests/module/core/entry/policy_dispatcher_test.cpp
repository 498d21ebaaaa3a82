// UpdateSiliconPolicy: the gate and the lookups it allows (through a services table that records
// every LocatePpi), every level against the silicon code's tables, and the MP-services
// notification that is registered whenever the gate lets the update run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "module/core/entry/callbacks.h"
#include "module/core/entry/notify_table.h"
#include "module/pi/guids.h"
#include "module/pi/policy_ppis.h"
#include "module/core/entry/policy_dispatcher.h"
#include "platform/machine/machine.h"
#include "tests/module/policy/policy_fixture.h"

namespace {

using policy_test::FixtureOptions;
using policy_test::PolicyPlatform;

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) { return std::memcmp(&a, &b, sizeof(EFI_GUID)) == 0; }

// ---- A services table of the test's own, to see which PPIs the dispatcher looks for ----

struct GateWorld {
  bool triggerInstalled = true;
  bool postInstalled = true;
  EFI_STATUS gateStatus = EFI_SUCCESS;
  int gateCalls = 0;
  std::vector<EFI_GUID> located;
  std::vector<const EFI_PEI_NOTIFY_DESCRIPTOR*> notified;
};
GateWorld* World = nullptr;

EFI_STATUS EFIAPI Gate() {
  ++World->gateCalls;
  return World->gateStatus;
}
PolicyTriggerInterface Trigger{Gate};
alignas(4) uint8_t PostTable[sizeof(PolicyTable)] = {};  // a table without blocks

EFI_STATUS EFIAPI RecordingLocate(PeiServicesPtr, const EFI_GUID* guid, UINTN, EFI_PEI_PPI_DESCRIPTOR**, void** ppi) {
  World->located.push_back(*guid);
  if (SameGuid(*guid, PolicyTriggerPpiGuid) && World->triggerInstalled) {
    *ppi = &Trigger;
    return EFI_SUCCESS;
  }
  if (SameGuid(*guid, PostMemPolicyPpiGuid) && World->postInstalled) {
    *ppi = PostTable;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI RecordingNotify(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR* list) {
  World->notified.push_back(list);
  return EFI_OUT_OF_RESOURCES;  // ignored by the dispatcher
}

class RecordingServices : public testing::Test {
 protected:
  RecordingServices() : scope_(machine_) {
    World = &world_;
    table_.LocatePpi = RecordingLocate;
    table_.NotifyPpi = RecordingNotify;
    WriteU16(PostTable + 2, sizeof(PolicyTable));
    tablePointer_ = &table_;
    const auto location = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&tablePointer_));
    std::memcpy(idt_, &location, sizeof(location));
    machine_.SetIdtBase(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(idt_ + 4)));
  }
  ~RecordingServices() override { World = nullptr; }

  std::vector<std::string> LocatedNames() const {
    std::vector<std::string> names;
    for (const EFI_GUID& guid : world_.located) {
      std::string name = "other";
      for (const KnownGuid& known : KnownGuids)
        if (SameGuid(known.Guid, guid)) name = known.Name;
      names.push_back(name);
    }
    return names;
  }

  GateWorld world_;
  platform::Machine machine_;
  platform::ActiveMachineScope scope_;
  EFI_PEI_SERVICES table_{};
  const EFI_PEI_SERVICES* tablePointer_ = nullptr;
  alignas(4) uint8_t idt_[8] = {};
};

TEST_F(RecordingServices, AbsentGateStopsBeforeAnythingElse) {
  world_.triggerInstalled = false;
  UpdateSiliconPolicy(1);
  EXPECT_EQ(LocatedNames(), (std::vector<std::string>{"PolicyTriggerPpi"}));
  EXPECT_EQ(world_.gateCalls, 0);
  EXPECT_TRUE(world_.notified.empty());
}

TEST_F(RecordingServices, FailingGateMeansThePostTableIsNotEvenLookedUp) {
  for (const EFI_STATUS status : {EFI_UNSUPPORTED, EFI_NOT_READY, EFI_STATUS{1}}) {
    SCOPED_TRACE(status);
    world_ = {};
    world_.gateStatus = status;
    UpdateSiliconPolicy(2);
    EXPECT_EQ(LocatedNames(), (std::vector<std::string>{"PolicyTriggerPpi"})) << "a warning is not success either";
    EXPECT_EQ(world_.gateCalls, 1);
    EXPECT_TRUE(world_.notified.empty());
  }
}

TEST_F(RecordingServices, AbsentPostTableStopsWithoutNotification) {
  world_.postInstalled = false;
  UpdateSiliconPolicy(1);
  EXPECT_EQ(LocatedNames(), (std::vector<std::string>{"PolicyTriggerPpi", "PostMemPolicyPpi"}));
  EXPECT_TRUE(world_.notified.empty());
}

TEST_F(RecordingServices, LevelZeroRunsTheEcServiceBlockSetUpAndRegistersTheMpServicesNotification) {
  UpdateSiliconPolicy(0);
  // The gate, then the EC service block's own look-up of both tables.
  EXPECT_EQ(LocatedNames(), (std::vector<std::string>{"PolicyTriggerPpi", "PostMemPolicyPpi", "PostMemPolicyPpi",
                                                      "PreMemPolicyPpi"}));
  ASSERT_EQ(world_.notified.size(), 1u);
  const EFI_PEI_NOTIFY_DESCRIPTOR* notify = world_.notified[0];
  EXPECT_EQ(notify, &NotifyTable[NotifyMpServices]);
  EXPECT_EQ(notify->Flags, 0x80000040u);
  EXPECT_TRUE(SameGuid(*notify->Guid, MpServicesPpiGuid));
  EXPECT_EQ(notify->Notify, &MpServicesCallback);
}

// ---- Every level against the silicon code's tables ----

struct LevelCase {
  const char* Label;
  uint8_t Level;
  bool Standard;  // the PCH, CPU and ME updates ran
  bool Stage2;    // the PCH and CPU second stages ran
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.Label; }

const LevelCase LevelCases[] = {
    {"Level0", 0, false, false},
    {"Level1", 1, true, false},
    {"Level2", 2, true, true},
    {"Level3ActsAsLevel1", 3, true, false},
    {"Level255ActsAsLevel1", 255, true, false},
};

class DispatcherLevels : public testing::TestWithParam<LevelCase> {};

bool MpNotificationRegistered(const platform::PeiCore& core) {
  for (const platform::RegisteredNotifyRecord& record : core.ModuleNotifications())
    if (SameGuid(record.guid, MpServicesPpiGuid) && record.flags == 0x80000040 &&
        record.callback == reinterpret_cast<uintptr_t>(&MpServicesCallback))
      return true;
  return false;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_P(DispatcherLevels, RunsTheUpdatesOfItsLevel) {
  const LevelCase& c = GetParam();
  FixtureOptions options;
  options.installTrigger = true;
  PolicyPlatform platform(options);
  platform.SetMsr(0x35, 4);
  platform.SetByte(PolicyVariable::Me, 0x10, 1);
  platform.SetByte(PolicyVariable::Cpu, 0xED, 0x5A);
  platform.SetByte(PolicyVariable::Cpu, 0xEF, 1);
  platform.SetByte(PolicyVariable::Pch, 0x04, 0x0A);  // PchGeneralBlock bits 0-3 of dword 0x20
  std::vector<uint8_t> hashedTable(0x300, 0);
  hashedTable[0] = 4;  // a table of only its length word
  ASSERT_NE(platform.Core().AddGuidHob(HashedTableHobGuid, hashedTable), nullptr);

  platform.Run([&] { UpdateSiliconPolicy(c.Level); });

  const std::vector<std::string> changed = platform.ChangedBlocks(PolicyStage::PostMem);
  // The EC service block is set up whatever the level.
  EXPECT_TRUE(Contains(changed, "EcServiceBlock"));
  std::vector<std::string> others;
  for (const std::string& name : changed)
    if (name.rfind("Pch", 0) != 0 && name != "EcServiceBlock") others.push_back(name);
  std::vector<std::string> expected;
  // The board step, last, turns on an SaOptionBlock byte.
  if (c.Standard)
    expected = {"SaOptionBlock", "CpuOptionBlock", "CpuPowerMgmtBlock", "CpuRatioBlock", "CpuDomainBlock", "CpuPowerLimitBlock"};
  if (c.Stage2) expected.insert(expected.end(), {"CpuPerThreadMemoryBlock", "CpuFeatureBlock"});
  if (c.Standard) expected.push_back("MeOptionBlock");
  // The board step's subsystem-ID programming marks SiOptionBlock.
  if (c.Standard) expected.push_back("SiOptionBlock");
  EXPECT_EQ(others, expected);
  EXPECT_EQ(Contains(changed, "PchGeneralBlock"), c.Standard);
  EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x20, 1) & 0x0F, c.Standard ? 0x0Au : 0x0Cu);
  // Switch block G is written by the PCH second stage only.
  EXPECT_EQ(Contains(changed, "PchSwitchBlockG"), c.Stage2);
  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PreMem).empty());
  EXPECT_EQ(platform.Pcds().Writes().size(), c.Stage2 ? 1u : 0u) << "dynamic setting 218 is the second stage's";
  EXPECT_EQ(platform.Silicon().GateCalls(), 1u);
  EXPECT_TRUE(MpNotificationRegistered(platform.Core()));
}

// The variables each domain reads show the order of the domains: trace-hub buffer, PCH, graphics,
// CPU and ME, then at level 2 the PCH second stage before the CPU second stage.
TEST_P(DispatcherLevels, RunsTheDomainsInTheirOrder) {
  const LevelCase& c = GetParam();
  FixtureOptions options;
  options.installTrigger = true;
  PolicyPlatform platform(options);
  platform.SetMsr(0x35, 4);

  platform.Run([&] { UpdateSiliconPolicy(c.Level); });

  std::vector<std::u16string> reads;
  for (const platform::VariableReadRecord& read : platform.Variables().Reads()) reads.push_back(read.name);
  std::vector<std::u16string> expected;
  if (c.Standard)
    expected = {u"SiSetup", u"SaSetup", u"PchSetup",            // trace-hub buffer
                u"Setup",   u"SaSetup", u"PchSetup",            // PCH
                u"Setup",   u"SaSetup",                         // graphics
                u"Setup",   u"CpuSetup",                        // CPU
                u"MeSetup"};
  if (c.Stage2) expected.insert(expected.end(), {u"PchSetup", u"CpuSetup"});
  // The board step last: its PCH copies, the Super I/O settings, its late copies and the eMMC part.
  if (c.Standard)
    expected.insert(expected.end(), {u"PchSetup", u"Setup", u"NV_SIO0_LD0", u"NV_SIO0_LD1", u"NV_SIO0_LD2", u"PchSetup",
                                     u"Setup", u"EmmcSetup"});
  EXPECT_EQ(reads, expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, DispatcherLevels, testing::ValuesIn(LevelCases),
                         [](const auto& info) { return std::string(info.param.Label); });

struct StopCase {
  const char* Label;
  bool Trigger;
  bool PostTable;
  EFI_STATUS Gate;
  uint32_t GateCalls;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.Label; }

const StopCase StopCases[] = {
    {"GateFails", true, true, EFI_UNSUPPORTED, 1},
    {"GateAbsent", false, true, EFI_SUCCESS, 0},
    {"PostTableAbsent", true, false, EFI_SUCCESS, 1},
};

class DispatcherStops : public testing::TestWithParam<StopCase> {};

TEST_P(DispatcherStops, ChangesNothingAndRegistersNothing) {
  const StopCase& c = GetParam();
  FixtureOptions options;
  options.installTrigger = c.Trigger;
  options.silicon.installPostMemPolicyPpi = c.PostTable;
  options.silicon.triggerStatus = c.Gate;
  PolicyPlatform platform(options);
  platform.SetByte(PolicyVariable::Me, 0x10, 1);
  platform.SetByte(PolicyVariable::Cpu, 0xEF, 1);

  platform.Run([] { UpdateSiliconPolicy(2); });

  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PostMem).empty());
  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PreMem).empty());
  EXPECT_TRUE(platform.Variables().Reads().empty());
  EXPECT_TRUE(platform.Pcds().Writes().empty());
  EXPECT_TRUE(platform.Core().ModuleNotifications().empty());
  EXPECT_EQ(platform.Silicon().GateCalls(), c.GateCalls);
}

INSTANTIATE_TEST_SUITE_P(Stops, DispatcherStops, testing::ValuesIn(StopCases),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
