// The HOB list: PHIT first, end HOB last, HOBs appended in order, each a whole number of 8 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/pi/hob.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Builds HOB lists through the module's CreateHob service and through the core's own AddGuidHob,
// then walks the result. The list stays valid after each step: the handoff table comes first, new
// HOBs go where the end HOB was, and the end HOB moves behind them. Lengths are rounded up to 8
// bytes, and a refused request leaves the list as it was. Only requests made through the service
// appear in the core's records.
constexpr EFI_GUID SomeGuid = MakeGuid("12345678-9ABC-DEF0-1122-334455667788");

// Follows the address kept in the handoff table. Adding a HOB moves the end, so call this again
// after each addition instead of keeping the pointer.
const EFI_HOB_GENERIC_HEADER* EndHob(const PeiCore& core) {
  return reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(
      static_cast<uintptr_t>(core.Hob().HandoffTable()->EfiEndOfHobList));
}

class PeiHobTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order: the core needs the machine, and s needs the
  // core. Settings is static because it runs before the fixture is fully built.
  PeiHobTest() : core(machine, Settings()), s(core.ServicesLocation()) {}
  static PeiCoreSettings Settings() {
    PeiCoreSettings settings;
    settings.bootMode = BOOT_ON_FLASH_UPDATE;
    // 512 bytes, small enough for a test to fill the list with a handful of HOBs.
    settings.hobListSize = 0x200;
    return settings;
  }
  // Goes through the services table as a module would, so these requests are recorded as the
  // module's.
  EFI_STATUS Create(uint16_t type, uint16_t length, void** hob) { return (*s)->CreateHob(s, type, length, hob); }

  Machine machine;
  PeiCore core;
  PeiServicesPtr s;
};

TEST_F(PeiHobTest, FreshListIsHandoffTableThenEnd) {
  void* list = nullptr;
  ASSERT_EQ((*s)->GetHobList(s, &list), EFI_SUCCESS);
  const auto* phit = static_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(list);
  EXPECT_EQ(phit->Header.HobType, EFI_HOB_TYPE_HANDOFF);
  EXPECT_EQ(phit->Header.HobLength, sizeof(EFI_HOB_HANDOFF_INFO_TABLE));
  EXPECT_EQ(phit->BootMode, BOOT_ON_FLASH_UPDATE);
  EXPECT_EQ(phit->Version, HobList::HandoffTableVersion);
  const auto* end = EndHob(core);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(end), static_cast<const uint8_t*>(list) + phit->Header.HobLength);
  EXPECT_EQ(end->HobType, EFI_HOB_TYPE_END_OF_HOB_LIST);
  EXPECT_EQ(end->HobLength, sizeof(EFI_HOB_GENERIC_HEADER));
  // Hobs counts the handoff table but not the end HOB.
  EXPECT_EQ(core.Hobs().size(), 1u);
  // The PHIT describes the memory the core hands out.
  EXPECT_EQ(phit->EfiMemoryBottom, core.Memory().Bottom());
  EXPECT_EQ(phit->EfiMemoryTop, core.Memory().Top());
  EXPECT_EQ((*s)->GetHobList(s, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(PeiHobTest, CreatedHobsAreAppendedBeforeTheEndRoundedToEightBytes) {
  struct Request {
    uint16_t type;
    uint16_t length;
    uint16_t made;  // the length in the HOB's header
  };
  // 28: a GUID HOB with 4 data bytes. Every HOB header stays 8-byte aligned.
  constexpr Request Requests[] = {
      {EFI_HOB_TYPE_GUID_EXTENSION, 28, 32}, {EFI_HOB_TYPE_RESOURCE_DESCRIPTOR, 48, 48}, {0x0009, 13, 16}};
  std::vector<void*> created;
  for (const auto& request : Requests) {
    void* hob = nullptr;
    ASSERT_EQ(Create(request.type, request.length, &hob), EFI_SUCCESS);
    created.push_back(hob);
  }

  const auto hobs = core.Hobs();
  ASSERT_EQ(hobs.size(), 1 + std::size(Requests));
  // The first created HOB must start where the handoff table stops, which is where the end HOB
  // stood before.
  const uint8_t* expected = reinterpret_cast<const uint8_t*>(hobs[0]) + hobs[0]->HobLength;
  for (size_t i = 0; i < std::size(Requests); ++i) {
    // Shifted by one because entry 0 is the handoff table.
    EXPECT_EQ(hobs[i + 1], created[i]);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(created[i]), expected);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(created[i]) % 8, 0u) << i;
    EXPECT_EQ(hobs[i + 1]->HobType, Requests[i].type);
    EXPECT_EQ(hobs[i + 1]->HobLength, Requests[i].made);
    EXPECT_EQ(hobs[i + 1]->Reserved, 0u);
    expected += Requests[i].made;
  }
  // After 32 + 48 + 16 bytes of new HOBs, the end HOB sits directly behind the last one.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(EndHob(core)), expected);
  EXPECT_EQ(EndHob(core)->HobType, EFI_HOB_TYPE_END_OF_HOB_LIST);

  // The records keep what the module asked for.
  const auto& records = core.Records().hobs;
  ASSERT_EQ(records.size(), std::size(Requests));
  EXPECT_EQ(records[2].address, reinterpret_cast<uintptr_t>(created[2]));
  // The record holds the requested 13, while the HOB header holds the rounded 16.
  EXPECT_EQ(records[2].length, 13u);
}

TEST(PeiHobLength, RoundingPastTheSixteenBitLengthIsRefused) {
  Machine machine;
  PeiCoreSettings settings;
  // With this much space, a refusal below can only come from the length and not from a full list.
  settings.hobListSize = 0x30000;  // room for two of the longest HOBs
  PeiCore core(machine, settings);
  const PeiServicesPtr s = core.ServicesLocation();
  void* hob = nullptr;
  // Both round up to 0x10000, which does not fit the 16-bit length field and would be stored as 0.
  for (uint16_t length : {uint16_t{0xFFF9}, uint16_t{0xFFFF}}) {
    EXPECT_EQ((*s)->CreateHob(s, EFI_HOB_TYPE_GUID_EXTENSION, length, &hob), EFI_INVALID_PARAMETER) << length;
  }
  EXPECT_EQ(core.Hobs().size(), 1u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("CreateHob"), 2u);
  // 0xFFF1 rounds up to 0xFFF8, the largest multiple of 8 that the field can hold.
  ASSERT_EQ((*s)->CreateHob(s, EFI_HOB_TYPE_GUID_EXTENSION, 0xFFF1, &hob), EFI_SUCCESS);
  EXPECT_EQ(static_cast<EFI_HOB_GENERIC_HEADER*>(hob)->HobLength, 0xFFF8u);
  // The stand-ins' own HOBs follow the same rule.
  EXPECT_EQ(core.AddGuidHob(SomeGuid, 0xFFF8 - 24 + 1), nullptr);
  // The GUID HOB header takes 24 bytes, so this data size gives exactly 0xFFF8. One byte more, as
  // above, would round to 0x10000.
  EXPECT_NE(core.AddGuidHob(SomeGuid, 0xFFF8 - 24), nullptr);
}

TEST_F(PeiHobTest, FullListRefusesAndStaysIntact) {
  // 0x200 bytes: PHIT (56) and end (8) leave 448, room for 7 HOBs of 64 (60 asked) and nothing
  // more, not even 1 byte past the header.
  void* hob = nullptr;
  // The loop below also stops at 100, so a list that failed to fill up would fail the test instead
  // of hanging it.
  int made = 0;
  EFI_STATUS status = EFI_SUCCESS;
  while ((status = Create(EFI_HOB_TYPE_GUID_EXTENSION, 60, &hob)) == EFI_SUCCESS && made < 100) ++made;
  EXPECT_EQ(status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(made, 7);
  // The handoff table and the seven HOBs made.
  EXPECT_EQ(core.Hobs().size(), 8u);
  EXPECT_EQ(EndHob(core)->HobType, EFI_HOB_TYPE_END_OF_HOB_LIST);
  // 9 passes the minimum length of 8, so the refusal is about space: it would need 16 bytes and
  // none are left.
  EXPECT_EQ(Create(EFI_HOB_TYPE_GUID_EXTENSION, 9, &hob), EFI_OUT_OF_RESOURCES);
  // UsedBytes includes the end HOB, otherwise a full list would come out 8 bytes short of the
  // capacity.
  EXPECT_EQ(core.Hob().UsedBytes(), core.Hob().Capacity());
  EXPECT_EQ(EndHob(core)->HobType, EFI_HOB_TYPE_END_OF_HOB_LIST);
  EXPECT_EQ(core.Hobs().size(), 8u);
}

TEST_F(PeiHobTest, MalformedRequestsAreRefused) {
  void* hob = nullptr;
  // One byte less than the generic header, which is the shortest HOB possible.
  EXPECT_EQ(Create(EFI_HOB_TYPE_GUID_EXTENSION, 7, &hob), EFI_INVALID_PARAMETER);
  // The core places the end HOB itself; a second one would cut the list short for a reader.
  EXPECT_EQ(Create(EFI_HOB_TYPE_END_OF_HOB_LIST, 8, &hob), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Create(EFI_HOB_TYPE_GUID_EXTENSION, 24, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(core.Hobs().size(), 1u);
  // Refused requests leave no record either.
  EXPECT_TRUE(core.Records().hobs.empty());
}

TEST_F(PeiHobTest, PlatformGuidHobsAreFoundByInstanceAndNotRecordedAsTheModules) {
  const uint8_t first[] = {1, 2, 3};
  const uint8_t second[] = {9};
  EFI_HOB_GUID_TYPE* a = core.AddGuidHob(SomeGuid, first);
  EFI_HOB_GUID_TYPE* b = core.AddGuidHob(SomeGuid, second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // 24 bytes of header and 3 of data make 27, rounded up to 32.
  EXPECT_EQ(a->Header.HobLength, 32);
  EXPECT_EQ(std::memcmp(GuidHobData(a), first, 3), 0);
  EXPECT_EQ(core.FindGuidHob(SomeGuid), a);
  // Instances count from 0 in list order, and leaving the argument out means 0. Past the last
  // match the result is null.
  EXPECT_EQ(core.FindGuidHob(SomeGuid, 1), b);
  EXPECT_EQ(core.FindGuidHob(SomeGuid, 2), nullptr);
  EXPECT_TRUE(core.Records().hobs.empty());
  EXPECT_EQ(core.AddGuidHob(SomeGuid, GuidHobMaxDataSize + 1), nullptr);
}

}  // namespace
}  // namespace platform
