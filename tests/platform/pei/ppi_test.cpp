// The PPI database: install and locate, and the notification rules of both modes.
#include <gtest/gtest.h>

#include <vector>

#include "module/pi/pei_services_table.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Exercises the PPI database from both sides: ModuleInstall and ModuleNotify go through the
// services table as a module does, while calls on the core act as platform code. A Probe registers
// for a GUID, and its callback logs each run in the fixture's calls vector, whose size and order
// the tests then check. Callback-mode notifications run inside the install or the registration
// that completes the pair. Dispatch-mode ones wait for Dispatch.
constexpr EFI_GUID AwaitedGuid = MakeGuid("11111111-2222-3333-4444-555555555555");
constexpr EFI_GUID OtherGuid = MakeGuid("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
// Installed from within a callback, to set off a second notification.
constexpr EFI_GUID ChainedGuid = MakeGuid("0F0F0F0F-1E1E-2D2D-3C3C-4B4B4B4B4B4B");

struct CallbackCall {
  int probe = 0;
  PeiServicesPtr services = nullptr;
  const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor = nullptr;
  void* ppi = nullptr;
  // Sampled while the callback runs, since it cannot be told afterwards.
  bool onModuleStack = false;
};

// A notify descriptor that leads its callback back to the test: the descriptor is the first
// member, as a firmware module would embed it in its private data.
struct Probe {
  EFI_PEI_NOTIFY_DESCRIPTOR descriptor;
  int id;
  // Points to the fixture's vector, shared by the probes of a test so that their relative order
  // shows.
  std::vector<CallbackCall>* calls;
  EFI_STATUS result = EFI_SUCCESS;
  // Installed from inside the callback when set.
  const EFI_PEI_PPI_DESCRIPTOR* installs = nullptr;

  static EFI_STATUS EFIAPI Callback(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor, void* ppi) {
    // Works only while descriptor is the first member, because the address of the descriptor is
    // then also that of the probe.
    auto* probe = reinterpret_cast<Probe*>(const_cast<EFI_PEI_NOTIFY_DESCRIPTOR*>(descriptor));
    PeiCore* core = PeiCore::FromServices(services);
    // Logged before installing anything, so a callback set off by that install appears after this
    // one.
    probe->calls->push_back({probe->id, services, descriptor, ppi, core != nullptr && core->OnModuleStack()});
    // The result is dropped; tests see the effect through the callbacks it sets off.
    if (probe->installs != nullptr) (void)(*services)->InstallPpi(services, probe->installs);
    return probe->result;
  }
};

// Marks the last entry of a descriptor list. A list without it would be read past its end.
constexpr uint32_t Last = EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;
constexpr uint32_t CallbackMode = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK;
constexpr uint32_t DispatchMode = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH;

class PeiPpiTest : public ::testing::Test {
 protected:
  PeiPpiTest() : core(machine), s(core.ServicesLocation()) {}

  // Makes a list of one entry. The core keeps the descriptor's address, so register the variable
  // that holds the probe and leave it in place while the core may still call it.
  Probe MakeProbe(int id, uint32_t mode, const EFI_GUID* guid = &AwaitedGuid) {
    return Probe{{mode | Last, guid, Probe::Callback}, id, &calls};
  }
  EFI_STATUS ModuleInstall(const EFI_PEI_PPI_DESCRIPTOR* list) { return (*s)->InstallPpi(s, list); }
  EFI_STATUS ModuleNotify(const EFI_PEI_NOTIFY_DESCRIPTOR* list) { return (*s)->NotifyPpi(s, list); }

  Machine machine;
  PeiCore core;
  PeiServicesPtr s;
  std::vector<CallbackCall> calls;
  // Only the addresses matter, as two distinct interface pointers.
  int interfaceA = 0, interfaceB = 0;
};

TEST_F(PeiPpiTest, LocateFindsInstancesInInstallOrder) {
  // One call installs all three. The third has the same GUID as the first, which makes it instance
  // 1 and not 2.
  EFI_PEI_PPI_DESCRIPTOR list[] = {
      {EFI_PEI_PPI_DESCRIPTOR_PPI, &AwaitedGuid, &interfaceA},
      {EFI_PEI_PPI_DESCRIPTOR_PPI, &OtherGuid, nullptr},
      {EFI_PEI_PPI_DESCRIPTOR_PPI | Last, &AwaitedGuid, &interfaceB},
  };
  ASSERT_EQ(ModuleInstall(list), EFI_SUCCESS);

  void* ppi = nullptr;
  EFI_PEI_PPI_DESCRIPTOR* descriptor = nullptr;
  ASSERT_EQ((*s)->LocatePpi(s, &AwaitedGuid, 0, &descriptor, &ppi), EFI_SUCCESS);
  EXPECT_EQ(ppi, &interfaceA);
  // The caller's own descriptor comes back, not a copy, so an installed list has to stay alive.
  EXPECT_EQ(descriptor, &list[0]);
  // The descriptor output may be left out; the interface output may not, as the next test shows.
  ASSERT_EQ((*s)->LocatePpi(s, &AwaitedGuid, 1, nullptr, &ppi), EFI_SUCCESS);
  EXPECT_EQ(ppi, &interfaceB);
  EXPECT_EQ((*s)->LocatePpi(s, &AwaitedGuid, 2, nullptr, &ppi), EFI_NOT_FOUND);
  // Set to something else first, so the null below must have been written by LocatePpi. A PPI with
  // a null interface still counts as found.
  ppi = &interfaceA;
  ASSERT_EQ((*s)->LocatePpi(s, &OtherGuid, 0, nullptr, &ppi), EFI_SUCCESS);
  EXPECT_EQ(ppi, nullptr);
  EXPECT_EQ((*s)->LocatePpi(s, &ChainedGuid, 0, nullptr, &ppi), EFI_NOT_FOUND);
}

TEST_F(PeiPpiTest, BadListsAreRefusedWhole) {
  // The first entry is good and the second lacks the PPI flag, to see whether the good one gets in
  // before the bad one is noticed.
  const EFI_PEI_PPI_DESCRIPTOR noPpiFlag[] = {
      {EFI_PEI_PPI_DESCRIPTOR_PPI, &AwaitedGuid, &interfaceA},
      {Last, &OtherGuid, &interfaceB},
  };
  const EFI_PEI_PPI_DESCRIPTOR nullGuid[] = {{EFI_PEI_PPI_DESCRIPTOR_PPI | Last, nullptr, &interfaceA}};
  EXPECT_EQ(ModuleInstall(nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ModuleInstall(noPpiFlag), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ModuleInstall(nullGuid), EFI_INVALID_PARAMETER);
  // It did not: a list is checked to its end before anything is installed.
  EXPECT_FALSE(core.IsInstalled(AwaitedGuid));

  void* ppi = nullptr;
  EXPECT_EQ((*s)->LocatePpi(s, nullptr, 0, nullptr, &ppi), EFI_INVALID_PARAMETER);
  EXPECT_EQ((*s)->LocatePpi(s, &AwaitedGuid, 0, nullptr, nullptr), EFI_INVALID_PARAMETER);

  // A notify entry needs exactly one of the two modes and no PPI flag. These break that rule in
  // three ways, and the fourth has no callback.
  const Probe both{{CallbackMode | DispatchMode | Last, &AwaitedGuid, Probe::Callback}, 0, &calls};
  const Probe neither{{Last, &AwaitedGuid, Probe::Callback}, 0, &calls};
  const Probe ppiFlag{{CallbackMode | EFI_PEI_PPI_DESCRIPTOR_PPI | Last, &AwaitedGuid, Probe::Callback}, 0, &calls};
  const EFI_PEI_NOTIFY_DESCRIPTOR noCallback = {CallbackMode | Last, &AwaitedGuid, nullptr};
  for (const EFI_PEI_NOTIFY_DESCRIPTOR* bad : {&both.descriptor, &neither.descriptor, &ppiFlag.descriptor, &noCallback})
    EXPECT_EQ(ModuleNotify(bad), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ModuleNotify(nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(core.ModuleNotifications().empty());
  // Three installs, two locates and five registrations were refused, with one error each.
  EXPECT_EQ(machine.GuestErrors().CountContaining("PEI core"), 10u);
}

TEST_F(PeiPpiTest, CapacityBoundsTheDatabase) {
  Machine small;
  PeiCoreSettings settings;
  settings.maxPpis = 2;
  settings.maxNotifications = 1;
  PeiCore bounded(small, settings);
  const EFI_PEI_PPI_DESCRIPTOR three[] = {
      {EFI_PEI_PPI_DESCRIPTOR_PPI, &AwaitedGuid, nullptr},
      {EFI_PEI_PPI_DESCRIPTOR_PPI, &AwaitedGuid, nullptr},
      {EFI_PEI_PPI_DESCRIPTOR_PPI | Last, &AwaitedGuid, nullptr},
  };
  // Three entries do not fit into two places, and none of them is installed.
  EXPECT_EQ(bounded.InstallPpiList(three), EFI_OUT_OF_RESOURCES);
  // Starts at the second entry, so the list has two. It fits only because the refused list used no
  // space.
  EXPECT_EQ(bounded.InstallPpiList(&three[1]), EFI_SUCCESS);
  EXPECT_EQ(bounded.InstallPpi(OtherGuid, nullptr), EFI_OUT_OF_RESOURCES);

  Probe first = MakeProbe(1, DispatchMode);
  Probe second = MakeProbe(2, DispatchMode);
  // The limit on notifications is separate: this succeeds although the PPI side is full.
  EXPECT_EQ(bounded.RegisterNotify(&first.descriptor), EFI_SUCCESS);
  EXPECT_EQ(bounded.RegisterNotify(&second.descriptor), EFI_OUT_OF_RESOURCES);
}

// When the notification runs, counted before and after the dispatcher step.
struct NotifyCase {
  const char* name;
  uint32_t mode;
  // Whether the probe registers before the PPI is installed or after.
  bool registerFirst;
  // Runs expected once both the install and the registration are done, before Dispatch is called.
  size_t runsBeforeDispatch;
  size_t runsAfterDispatch;
};

class PeiNotifyRuleTest : public PeiPpiTest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(PeiNotifyRuleTest, RunsOnceAtTheRightMoment) {
  const NotifyCase& c = GetParam();
  Probe probe = MakeProbe(1, c.mode);
  // A failed ASSERT in here leaves only the lambda, not the test.
  auto install = [&] { ASSERT_EQ(core.InstallPpi(AwaitedGuid, &interfaceA), EFI_SUCCESS); };
  if (c.registerFirst) {
    ASSERT_EQ(ModuleNotify(&probe.descriptor), EFI_SUCCESS);
    // With nothing installed yet, registering must not run the callback in either mode.
    EXPECT_TRUE(calls.empty());
    install();
  } else {
    install();
    ASSERT_EQ(ModuleNotify(&probe.descriptor), EFI_SUCCESS);
  }
  EXPECT_EQ(calls.size(), c.runsBeforeDispatch);
  core.Dispatch();
  // The second call shows that a notification already served for an instance is not run again.
  core.Dispatch();
  // ASSERT, because the lines below read calls[0].
  ASSERT_EQ(calls.size(), c.runsAfterDispatch);
  EXPECT_EQ(calls[0].services, core.ServicesLocation());
  EXPECT_EQ(calls[0].descriptor, &probe.descriptor);
  EXPECT_EQ(calls[0].ppi, &interfaceA);
  // Both modes run the callback on the module's stack, not on the host's own.
  EXPECT_TRUE(calls[0].onModuleStack);
}

// Callback mode has run once before Dispatch and gains nothing from it, whichever side came first.
// Dispatch mode goes from 0 to 1. The last argument names the cases, and gtest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Modes, PeiNotifyRuleTest,
                         ::testing::Values(NotifyCase{"CallbackRegisteredFirst", CallbackMode, true, 1, 1},
                                           NotifyCase{"CallbackRegisteredAfterInstall", CallbackMode, false, 1, 1},
                                           NotifyCase{"DispatchRegisteredFirst", DispatchMode, true, 0, 1},
                                           NotifyCase{"DispatchRegisteredAfterInstall", DispatchMode, false, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeiPpiTest, CallbackRunsForEveryInstanceAndOnlyForItsGuid) {
  ASSERT_EQ(core.InstallPpi(AwaitedGuid, &interfaceA), EFI_SUCCESS);
  ASSERT_EQ(core.InstallPpi(OtherGuid, &interfaceB), EFI_SUCCESS);
  ASSERT_EQ(core.InstallPpi(AwaitedGuid, &interfaceB), EFI_SUCCESS);
  Probe probe = MakeProbe(1, CallbackMode);
  // Registering late catches up on both matching PPIs at once, in install order, and skips the
  // other GUID between them.
  ASSERT_EQ(ModuleNotify(&probe.descriptor), EFI_SUCCESS);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].ppi, &interfaceA);
  EXPECT_EQ(calls[1].ppi, &interfaceB);
}

TEST_F(PeiPpiTest, CallbackInstallingAPpiSetsOffItsWaitersInsideTheInstall) {
  const EFI_PEI_PPI_DESCRIPTOR chained = {EFI_PEI_PPI_DESCRIPTOR_PPI | Last, &ChainedGuid, &interfaceB};
  Probe first = MakeProbe(1, CallbackMode);
  first.installs = &chained;
  // A failing status, to show that it neither stops the second callback nor turns the install into
  // a failure.
  first.result = EFI_UNSUPPORTED;
  Probe second = MakeProbe(2, CallbackMode, &ChainedGuid);
  ASSERT_EQ(ModuleNotify(&first.descriptor), EFI_SUCCESS);
  ASSERT_EQ(ModuleNotify(&second.descriptor), EFI_SUCCESS);
  // This one call runs both callbacks: the first installs the chained PPI, which runs the second
  // before the first has returned.
  ASSERT_EQ(core.InstallPpi(AwaitedGuid, &interfaceA), EFI_SUCCESS);

  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].probe, 1);
  EXPECT_EQ(calls[1].probe, 2);
  EXPECT_EQ(calls[1].ppi, &interfaceB);

  // Recorded in the order they started, with what each returned.
  const auto& runs = core.Records().callbacks;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].callback, reinterpret_cast<uintptr_t>(&Probe::Callback));
  // The first callback finishes last, yet its entry comes first, so the entry is made at the start
  // and the status filled in on return.
  EXPECT_EQ(runs[0].status, EFI_UNSUPPORTED);
  EXPECT_TRUE(SameGuid(runs[0].guid, AwaitedGuid));
  EXPECT_EQ(runs[1].status, EFI_SUCCESS);
  EXPECT_TRUE(SameGuid(runs[1].guid, ChainedGuid));
  EXPECT_EQ(runs[1].mode, CallbackMode);
}

TEST_F(PeiPpiTest, DispatchServesPpisInstalledByItsOwnCallbacks) {
  const EFI_PEI_PPI_DESCRIPTOR chained = {EFI_PEI_PPI_DESCRIPTOR_PPI | Last, &ChainedGuid, &interfaceB};
  Probe first = MakeProbe(1, DispatchMode);
  first.installs = &chained;
  Probe second = MakeProbe(2, DispatchMode, &ChainedGuid);
  ASSERT_EQ(ModuleNotify(&first.descriptor), EFI_SUCCESS);
  ASSERT_EQ(ModuleNotify(&second.descriptor), EFI_SUCCESS);
  ASSERT_EQ(core.InstallPpi(AwaitedGuid, &interfaceA), EFI_SUCCESS);
  // Both pairs wait for the dispatcher, even though the first PPI is already installed.
  EXPECT_TRUE(calls.empty());
  // One call is enough: it also picks up the PPI that the first callback installs while it runs.
  core.Dispatch();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].probe, 1);
  EXPECT_EQ(calls[1].probe, 2);
  core.Dispatch();
  // Nothing is left over for a second pass.
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PeiPpiTest, RecordsKeepTheModuleApartFromPlatformCode) {
  const EFI_PEI_PPI_DESCRIPTOR mine = {EFI_PEI_PPI_DESCRIPTOR_PPI | Last, &AwaitedGuid, &interfaceA};
  ASSERT_EQ(core.InstallPpi(OtherGuid, &interfaceB), EFI_SUCCESS);
  ASSERT_EQ(ModuleInstall(&mine), EFI_SUCCESS);
  Probe platformProbe = MakeProbe(1, CallbackMode, &OtherGuid);
  Probe moduleProbe = MakeProbe(2, DispatchMode);
  // The PPI is already installed, so this callback runs during the registration.
  ASSERT_EQ(core.RegisterNotify(&platformProbe.descriptor), EFI_SUCCESS);
  ASSERT_EQ(ModuleNotify(&moduleProbe.descriptor), EFI_SUCCESS);
  core.Dispatch();
  // Both callbacks ran, one at registration and one in Dispatch. The records below list only the
  // module's.
  EXPECT_EQ(calls.size(), 2u);

  const auto ppis = core.ModulePpis();
  ASSERT_EQ(ppis.size(), 1u);
  EXPECT_TRUE(SameGuid(ppis[0].guid, AwaitedGuid));
  EXPECT_EQ(ppis[0].interface, reinterpret_cast<uintptr_t>(&interfaceA));
  const auto notifications = core.ModuleNotifications();
  ASSERT_EQ(notifications.size(), 1u);
  // The flags are kept as given, with the end-of-list bit, while a callback record holds the mode
  // alone.
  EXPECT_EQ(notifications[0].flags, DispatchMode | Last);
  EXPECT_EQ(notifications[0].callback, reinterpret_cast<uintptr_t>(&Probe::Callback));
  ASSERT_EQ(core.Records().callbacks.size(), 1u);
  EXPECT_EQ(core.Records().callbacks[0].mode, DispatchMode);
}

}  // namespace
}  // namespace platform
