// The PEI core's temporary-RAM layout as the module finds it, and its services table.
#include <gtest/gtest.h>

#include <cstring>

#include "module/pi/pei_services_table.h"
#include "platform/machine/machine.h"
#include "platform/pei/crc32.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Reads the core's memory the way a module does, as raw 32-bit words at fixed offsets, and
// compares what it finds with the core's own accessors. Word copies the bytes with memcpy, and its
// results are used as addresses, so the host's pointers must be 4 bytes wide. The remaining tests
// check that a services pointer leads back to its core, that the table's checksum stays right when
// slots change, and that both places holding the boot mode agree.
uint32_t Word(uintptr_t address) {
  uint32_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof(value));
  return value;
}

// This function and the next only lend their addresses to the table; no test calls them.
EFI_STATUS EFIAPI FakeFindNextVolume(PeiServicesPtr, UINTN, EFI_PEI_FV_HANDLE*) { return EFI_NOT_FOUND; }
EFI_STATUS EFIAPI FakeFindNextFile(PeiServicesPtr, uint8_t, EFI_PEI_FV_HANDLE, EFI_PEI_FILE_HANDLE*) {
  return EFI_NOT_FOUND;
}

TEST(PeiCoreLayout, IdtBaseLeadsToServicesTableAndVolumeRecord) {
  Machine machine;
  PeiCoreSettings settings;
  settings.volumeRecordCount = 4;
  // A record other than the first, so a wrong record size would show. With index 2 the handle is
  // at B + 32*2 + 8, or B + 72.
  settings.dispatchedVolume = 2;
  PeiCore core(machine, settings);
  core.Volume(2).VolumeHandle = 0xFFC00000;

  // The path the module takes: IDT base - 4 -> S -> table; S+0x38 -> B; S+0x50 -> I; B + 32*I + 8.
  const uintptr_t s = Word(machine.IdtBase() - 4);
  EXPECT_EQ(s, reinterpret_cast<uintptr_t>(core.ServicesLocation()));
  EXPECT_EQ(Word(s), reinterpret_cast<uintptr_t>(&core.ServicesTable()));
  const uint32_t b = Word(s + 0x38);
  const uint32_t i = Word(s + 0x50);
  EXPECT_EQ(i, 2u);
  EXPECT_EQ(Word(b + 32 * i + 8), 0xFFC00000u);
  EXPECT_EQ(machine.IdtBase() % 8, 0u);
  EXPECT_EQ(PeiCore::FromServices(core.ServicesLocation()), &core);
}

TEST(PeiCoreLayout, ServicesPointerOfNoCoreIsRefused) {
  Machine machine;
  PeiCore core(machine);
  // Readable, aligned memory that belongs to no core: refusing it takes more than a null check.
  alignas(4) uint8_t elsewhere[0x80] = {};
  EXPECT_EQ(PeiCore::FromServices(nullptr), nullptr);
  EXPECT_EQ(PeiCore::FromServices(reinterpret_cast<PeiServicesPtr>(elsewhere)), nullptr);
  EFI_BOOT_MODE mode = 0;
  // The service makes the same check on its own argument, so reaching it through a valid table
  // does not help.
  EXPECT_EQ(core.ServicesTable().GetBootMode(reinterpret_cast<PeiServicesPtr>(elsewhere), &mode),
            EFI_INVALID_PARAMETER);
}

TEST(PeiCoreLayout, ActiveMachineLeadsToItsCoreAndTheIdtIsReleasedWithTheCore) {
  Machine machine;
  {
    PeiCore core(machine);
    // The core exists, but its machine is not bound yet.
    EXPECT_EQ(PeiCore::OfActiveMachine(), nullptr);
    ActiveMachineScope scope(machine);
    EXPECT_EQ(PeiCore::OfActiveMachine(), &core);
  }
  // Destroying the core sets the base back to 0, so the machine does not keep an address inside
  // memory that is gone.
  EXPECT_EQ(machine.IdtBase(), 0u);
}

TEST(PeiCoreServicesTable, HeaderAndSlots) {
  Machine machine;
  PeiCore core(machine);
  const EFI_PEI_SERVICES& table = core.ServicesTable();
  EXPECT_EQ(table.Hdr.Signature, 0x5652455320494550ull);
  EXPECT_EQ(table.Hdr.HeaderSize, sizeof(EFI_PEI_SERVICES));
  EXPECT_EQ(table.Hdr.Revision >> 16, 1u);

  EFI_PEI_SERVICES copy = table;
  // The checksum is computed with its own field set to 0, so the copy needs the same before
  // comparing.
  copy.Hdr.CRC32 = 0;
  EXPECT_EQ(Crc32(&copy, sizeof(copy)), table.Hdr.CRC32);

  constexpr unsigned Filled[] = {6, 8, 9, 10, 12, 13, 14, 15, 18, 19, 33};  // 14, 15: volume search, no volume yet
  uint32_t slots[sizeof(EFI_PEI_SERVICES) / 4];
  std::memcpy(slots, &table, sizeof(slots));
  // The header takes 24 bytes, or six words, so services start at slot 6. A slot outside the list
  // must be null, which also catches one filled by mistake.
  for (unsigned slot = 6; slot < sizeof(slots) / 4; ++slot) {
    const bool filled = std::find(std::begin(Filled), std::end(Filled), slot) != std::end(Filled);
    EXPECT_EQ(slots[slot] != 0, filled) << "slot " << slot;
  }
}

TEST(PeiCoreServicesTable, LaterSlotsKeepTheChecksumValid) {
  Machine machine;
  PeiCore core(machine);
  // Changes the table after it was built, so the checksum has to be computed again or the check
  // below fails.
  core.SetVolumeServices(FakeFindNextVolume, FakeFindNextFile);
  const EFI_PEI_SERVICES& table = core.ServicesTable();
  EXPECT_EQ(table.FfsFindNextVolume, FakeFindNextVolume);
  EXPECT_EQ(table.FfsFindNextFile, FakeFindNextFile);
  EFI_PEI_SERVICES copy = table;
  copy.Hdr.CRC32 = 0;
  EXPECT_EQ(Crc32(&copy, sizeof(copy)), table.Hdr.CRC32);
}

TEST(PeiCoreBootMode, ServiceAndHandoffTableAgree) {
  Machine machine;
  PeiCoreSettings settings;
  settings.bootMode = BOOT_IN_RECOVERY_MODE;
  PeiCore core(machine, settings);
  PeiServicesPtr s = core.ServicesLocation();
  EFI_BOOT_MODE mode = 0;
  ASSERT_EQ((*s)->GetBootMode(s, &mode), EFI_SUCCESS);
  EXPECT_EQ(mode, BOOT_IN_RECOVERY_MODE);
  EXPECT_EQ(core.Hob().HandoffTable()->BootMode, BOOT_IN_RECOVERY_MODE);

  // A later change must reach both the service and the handoff table, since a module may read
  // either.
  core.SetBootMode(BOOT_ON_S3_RESUME);
  ASSERT_EQ((*s)->GetBootMode(s, &mode), EFI_SUCCESS);
  EXPECT_EQ(mode, BOOT_ON_S3_RESUME);
  EXPECT_EQ(core.Hob().HandoffTable()->BootMode, BOOT_ON_S3_RESUME);
  EXPECT_EQ((*s)->GetBootMode(s, nullptr), EFI_INVALID_PARAMETER);
}

TEST(PeiCoreCrc32, KnownCheckValue) {
  // The standard check value of CRC-32 over "123456789".
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
}

}  // namespace
}  // namespace platform
