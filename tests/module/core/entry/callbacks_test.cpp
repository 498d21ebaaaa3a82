/*
 * Calls the module's boot flow, callbacks and platform hook one at a time on the module stack and
 * checks what they leave behind in the PEI core. Each test first shapes the state the fixture
 * provides, such as a removed variable, a PCD token, a boot mode or a HOB, then makes the call and
 * inspects the returned status with the HOBs, PPIs or memory it changed. That state must be in
 * place before the call. Derived fixtures add a recovery table and a core with a tiny pool.
 */
#include <cstring>

#include "module/core/entry/boot_flow.h"
#include "module/core/entry/callbacks.h"
#include "module/pi/boot_mode.h"
#include "tests/module/core/entry/callback_fixture.h"

namespace {

using Callbacks = CallbackFixture;

TEST_F(Callbacks, VolumeRecordAddressComesFromThePeiCorePrivateData) {
  // Base 0x1000 and index 2 of 32-byte records: the third record.
  core_.SetDispatchedVolume(2);
  // The services location is also treated as the start of the core's private data, so this cast
  // gives access to the volume records. The base has to be set before BootFlow runs, as the record
  // address is worked out from it.
  auto& priv = *reinterpret_cast<platform::PeiCorePrivateData*>(core_.ServicesLocation());
  priv.VolumeRecords = 0x1000;
  OnModuleStack([&] { return BootFlow(core_.ServicesLocation()); });

  ASSERT_EQ(core_.Records().hobs.size(), 1u);
  const auto* hob = reinterpret_cast<const EFI_HOB_GUID_TYPE*>(core_.Records().hobs[0].address);
  // A GUID HOB header takes 24 bytes and the record address 4, hence 28. HOB lengths are multiples
  // of 8, so the header shows 32.
  EXPECT_EQ(core_.Records().hobs[0].length, 28);
  EXPECT_EQ(hob->Header.HobLength, 32);  // rounded by the core
  EXPECT_EQ(std::memcmp(&hob->Name, &ModuleVolumeRecordGuid, sizeof(EFI_GUID)), 0);
  uint32_t record = 0;
  std::memcpy(&record, platform::GuidHobData(hob), 4);
  EXPECT_EQ(record, 0x1040u);
}

TEST_F(Callbacks, BootFlowReturnsTheEndOfPeiRegistrationStatus) {
  EXPECT_EQ(OnModuleStack([&] { return BootFlow(core_.ServicesLocation()); }), EFI_SUCCESS);
  ASSERT_EQ(core_.ModuleNotifications().size(), 3u);
}

TEST_F(Callbacks, PolicyUpdateNeedsTheVariableModuleAndSetup) {
  // The variable module itself stays installed, so the absent variable is the one difference from
  // the fixture's initial state.
  store_.Remove(u"Setup", SetupGuid);
  EXPECT_EQ(OnModuleStack([] { return PolicyUpdateCallback(nullptr, nullptr, nullptr); }), EFI_NOT_FOUND);
}

TEST_F(Callbacks, HookInstallWritesFlagAndHookIntoTheHostsInterface) {
  EXPECT_EQ(OnModuleStack([] { return HookInstallCallback(nullptr, nullptr, nullptr); }), EFI_NOT_FOUND);

  // Two dwords stand in for the host's interface: the flag goes into the first and the hook's
  // address into the second. The check on the second can hold only where the function's address
  // fits in 32 bits.
  uint32_t interface[2] = {0, 0};
  ASSERT_EQ(core_.InstallPpi(HookHostPpiGuid, interface), EFI_SUCCESS);
  EXPECT_EQ(OnModuleStack([] { return HookInstallCallback(nullptr, nullptr, nullptr); }), EFI_SUCCESS);
  EXPECT_EQ(interface[0], 1u);
  EXPECT_EQ(interface[1], reinterpret_cast<uintptr_t>(&PlatformHook));
}

// Token 170 is read only when token 205 is 1; token 192 only when the first test passes.
struct HookCase {
  uint64_t t205, t170, t192;
  EFI_STATUS status;
  bool read170, read192;
};

class PlatformHookSettings : public CallbackFixture, public testing::WithParamInterface<HookCase> {};

TEST_P(PlatformHookSettings, ReadOnlyTheSettingsItNeeds) {
  const HookCase& c = GetParam();
  pcds_.Set(205, c.t205);
  pcds_.Set(170, c.t170);
  pcds_.Set(192, c.t192);
  // The marker tells a written 0 from an untouched output: success stores 0, while an unsupported
  // result leaves 0xAAAAAAAA.
  uint32_t value = 0xAAAAAAAA;
  EXPECT_EQ(OnModuleStack([&] { return PlatformHook(&value); }), c.status);
  EXPECT_EQ(value, c.status == EFI_SUCCESS ? 0u : 0xAAAAAAAAu);
  EXPECT_EQ(pcds_.WasRead(170), c.read170);
  EXPECT_EQ(pcds_.WasRead(192), c.read192);
}

// Rows one and three both set token 170 to 2. With token 205 at 1 that value is read and refused,
// and token 192 is not reached. With token 205 at 0 it is skipped, and the refusal comes from
// token 192 being 0. Rows two and four pass both ways.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformHookSettings,
                         testing::Values(HookCase{1, 2, 1, EFI_UNSUPPORTED, true, false},
                                         HookCase{1, 3, 1, EFI_SUCCESS, true, true},
                                         HookCase{0, 2, 0, EFI_UNSUPPORTED, false, true},
                                         HookCase{0, 0, 1, EFI_SUCCESS, false, true}));

TEST_F(Callbacks, MpServicesInstallTheReadySignalFromZeroedPool) {
  EXPECT_EQ(OnModuleStack([] { return MpServicesCallback(nullptr, nullptr, nullptr); }), EFI_SUCCESS);
  const auto installedPpis = core_.ModulePpis();
  ASSERT_EQ(installedPpis.size(), 1u);
  const auto& installed = installedPpis[0];
  EXPECT_EQ(std::memcmp(&installed.guid, &MpReadySignalPpiGuid, sizeof(EFI_GUID)), 0);
  EXPECT_EQ(installed.interface, 0u);
  const auto* descriptor = reinterpret_cast<const EFI_PEI_PPI_DESCRIPTOR*>(installed.descriptor);
  // 0x10 marks the descriptor as a PPI and 0x80000000 ends the list, so this is a list of one
  // entry.
  EXPECT_EQ(descriptor->Flags, 0x80000010u);
}

class RecoveryCallback : public CallbackFixture {
 protected:
  static constexpr uint32_t TableOffset = 0x7CC;

  uint32_t* AddRecoveryHob() {
    // The size is the offset, five pairs of dwords (40 bytes) and 8 bytes more. The extra bytes
    // keep the guard word at index 10 inside the HOB.
    EFI_HOB_GUID_TYPE* hob = core_.AddGuidHob(RecoveryFixupHobGuid, TableOffset + 5 * 8 + 8);
    auto* words = reinterpret_cast<uint32_t*>(platform::GuidHobData(hob) + TableOffset);
    for (int k = 0; k < 5; ++k) {
      words[2 * k] = 0xF00000F7;
      words[2 * k + 1] = 0x12345678;
    }
    words[10] = 0xF00000F7;
    return words;
  }
};

TEST_F(RecoveryCallback, ClearsTheFiveRangesOnlyInRecoveryBoots) {
  uint32_t* words = AddRecoveryHob();
  core_.SetBootMode(BOOT_ON_FLASH_UPDATE);
  EXPECT_EQ(OnModuleStack([] { return RecoveryHobCallback(nullptr, nullptr, nullptr); }), EFI_SUCCESS);
  EXPECT_EQ(words[0], 0xF00000F7u);
  EXPECT_EQ(words[1], 0x12345678u);

  // The same table is used again, which works because the flash update boot left it unchanged.
  core_.SetBootMode(BOOT_IN_RECOVERY_MODE);
  EXPECT_EQ(OnModuleStack([] { return RecoveryHobCallback(nullptr, nullptr, nullptr); }), EFI_SUCCESS);
  for (int k = 0; k < 5; ++k) {
    // The two lowest bits are cleared and the rest of the word is kept: 0xF7 becomes 0xF4. The
    // second word of each pair is zeroed entirely.
    EXPECT_EQ(words[2 * k], 0xF00000F4u) << k;
    EXPECT_EQ(words[2 * k + 1], 0u) << k;
  }
  EXPECT_EQ(words[10], 0xF00000F7u);  // the word after the table is not touched
}

TEST_F(RecoveryCallback, MissingHobInRecoveryIsNotFound) {
  core_.SetBootMode(BOOT_IN_RECOVERY_MODE);
  EXPECT_EQ(OnModuleStack([] { return RecoveryHobCallback(nullptr, nullptr, nullptr); }), EFI_NOT_FOUND);
}

class TinyPool : public CallbackFixture {
 protected:
  // Static, because it runs to produce the base class argument, before any part of the object
  // exists.
  static platform::PeiCoreSettings Settings() {
    platform::PeiCoreSettings settings;
    settings.poolLimit = 8;
    return settings;
  }
  TinyPool() : CallbackFixture(Settings()) {}
};

TEST_F(TinyPool, MpServicesWithoutPoolInstallNothing) {
  EXPECT_EQ(OnModuleStack([] { return MpServicesCallback(nullptr, nullptr, nullptr); }), EFI_OUT_OF_RESOURCES);
  // The failed allocation must not leave a half-made PPI behind for others to find.
  EXPECT_TRUE(core_.ModulePpis().empty());
}

}  // namespace
