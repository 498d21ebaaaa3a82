// The module's PEI services layer, against the PEI core stand-in and, where the page arithmetic
// has to be pinned to given addresses, against a small services table of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

using platform::ActiveMachineScope;
using platform::Machine;
using platform::MemoryArena;
using platform::PeiCore;

// The two names differ in their first four bytes and nowhere else, so a comparison that skipped
// the first word would take one for the other.
constexpr EFI_GUID NameA = MakeGuid("A0A0A0A0-0000-1111-2222-333333333333");
constexpr EFI_GUID NameB = MakeGuid("B0B0B0B0-0000-1111-2222-333333333333");

// The wrappers under test take no services argument, so they depend on machine being the active
// one. Member order matters: core is built on machine, and scope comes last, which makes it the
// first to be destroyed, while machine and core still exist.
class PeiServicesTest : public ::testing::Test {
 protected:
  PeiServicesTest() : core(machine, Settings()), scope(machine) {}
  // Static because the constructor calls it in its initializer list, before core exists. The HOB
  // list gets 0x20000 bytes so that the largest possible HOB, 0xFFF8 bytes, still fits in it; the
  // size tests below depend on that.
  static platform::PeiCoreSettings Settings() {
    platform::PeiCoreSettings settings;
    settings.memorySize = 0x00400000;
    settings.hobListSize = 0x20000;
    return settings;
  }

  Machine machine;
  PeiCore core;
  ActiveMachineScope scope;
};

TEST_F(PeiServicesTest, ServicesPointerComesFromBelowTheIdt) {
  EXPECT_EQ(GetPeiServices(), core.ServicesLocation());
  // Starts at a value other than the expected one, so a wrapper that returned success without
  // writing the mode would be noticed.
  EFI_BOOT_MODE mode = 0xFF;
  EXPECT_EQ(GetBootMode(&mode), EFI_SUCCESS);
  EXPECT_EQ(mode, BOOT_WITH_FULL_CONFIGURATION);
  EXPECT_EQ(GetHobList(), core.HobListStart());
}

TEST_F(PeiServicesTest, PpiServicesReachTheCore) {
  // The address of this variable is what matters; its value is not looked at.
  int interface = 0;
  // The terminate flag marks this descriptor as the last of its list. Without it, the core would
  // go on reading whatever lies behind the descriptor on the stack.
  const EFI_PEI_PPI_DESCRIPTOR descriptor = {EFI_PEI_PPI_DESCRIPTOR_PPI | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST,
                                             &NameA, &interface};
  ASSERT_EQ(InstallPpi(&descriptor), EFI_SUCCESS);
  void* found = nullptr;
  ASSERT_EQ(LocatePpi(&NameA, &found), EFI_SUCCESS);
  EXPECT_EQ(found, &interface);
  // NameB was not installed, so the core's status has to come back unchanged through the wrapper.
  EXPECT_EQ(LocatePpi(&NameB, &found), EFI_NOT_FOUND);
  ASSERT_EQ(core.ModulePpis().size(), 1u);

  // Nothing installs NameB in this test, so what is checked is the registration and not a call of
  // the callback. The lambda captures nothing, which is what lets it convert to a plain function
  // pointer.
  static constexpr EFI_PEI_NOTIFY_DESCRIPTOR Notify = {
      EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST, &NameB,
      [](PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*) -> EFI_STATUS EFIAPI { return EFI_SUCCESS; }};
  ASSERT_EQ(NotifyPpi(&Notify), EFI_SUCCESS);
  ASSERT_EQ(core.ModuleNotifications().size(), 1u);
}

TEST_F(PeiServicesTest, FindGuidHobFindsTheFirstOfItsNameOnly) {
  EXPECT_EQ(FindGuidHob(&NameA), nullptr);
  // A HOB of another type at the front makes the search step over something by its length before
  // it reaches any GUID HOB.
  ASSERT_NE(core.AddHob(EFI_HOB_TYPE_RESOURCE_DESCRIPTOR, 48), nullptr);
  EFI_HOB_GUID_TYPE* other = core.AddGuidHob(NameB, 8);
  EXPECT_EQ(FindGuidHob(&NameA), nullptr);
  EFI_HOB_GUID_TYPE* first = core.AddGuidHob(NameA, 4);
  EFI_HOB_GUID_TYPE* second = core.AddGuidHob(NameA, 4);
  EXPECT_EQ(FindGuidHob(&NameA), first);
  // The search includes the HOB it starts at, so the caller has to pass the address just behind
  // the last hit. Starting at first itself would return first again.
  EXPECT_EQ(FindNextGuidHob(&NameA, reinterpret_cast<uint8_t*>(first) + first->Header.HobLength), second);
  EXPECT_EQ(FindGuidHob(&NameB), other);
  // This walk looks at the type and not at the name: it passes the resource descriptor and stops
  // at the NameB HOB, which was added before both NameA ones.
  EXPECT_EQ(NextHobOfGuidType(GetHobList()), other);
}

// The header takes 24 bytes, 8 for type, length and reserved field and 16 for the name, so 4 bytes
// of data ask for 28. The core's record keeps the length asked for, while the HOB itself carries
// the rounded one.
TEST_F(PeiServicesTest, AddGuidHobOfFourBytesIsTwentyEightLong) {
  auto* data = static_cast<uint8_t*>(AddGuidHob(&NameA, 4));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(core.Records().hobs.size(), 1u);
  const auto& record = core.Records().hobs[0];
  EXPECT_EQ(record.type, EFI_HOB_TYPE_GUID_EXTENSION);
  EXPECT_EQ(record.length, 28u);
  // The core rounds every HOB to a multiple of 8 bytes.
  EXPECT_EQ(reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(record.address)->HobLength, 32u);
  // The caller gets the address of the data behind the 24-byte header, not that of the HOB.
  EXPECT_EQ(data, reinterpret_cast<uint8_t*>(record.address) + 24);
  EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(record.address) + 8, &NameA, 16), 0);
  // Not cleared: the caller fills the data.
  EXPECT_EQ(data[0], platform::HobList::NewHobFill);
  EXPECT_EQ(FindGuidHob(&NameA), reinterpret_cast<EFI_HOB_GUID_TYPE*>(record.address));
}

// The HOB length is a 16-bit field that counts the 24-byte header as well. 65512 + 24 is 65536,
// the first sum that no longer fits.
TEST_F(PeiServicesTest, AddGuidHobRefusesSizesItsLengthCannotHold) {
  // Refused by the module itself: the core is never asked.
  EXPECT_EQ(AddGuidHob(&NameA, 65512), nullptr);
  // 0x10004 + 24 is 0x1001C, and its low 16 bits are 0x1C, or 28. A sum cut to 16 bits would
  // therefore look like a valid small request and yield far less room than the caller asked for.
  EXPECT_EQ(AddGuidHob(&NameA, 0x10004), nullptr);  // would wrap to a 28-byte HOB
  // The core reports a refused HOB as a guest error, as the next case shows, so an empty list here
  // proves that the two requests above did not get that far.
  EXPECT_TRUE(machine.GuestErrors().Empty());
  // A length that fits 16 bits but not once rounded to 8 bytes: the core refuses it.
  EXPECT_EQ(AddGuidHob(&NameA, 65511), nullptr);
  // 65511 + 24 is 0xFFFF, which passes the module's own check; rounding up to 8 bytes makes it
  // 0x10000, and the core turns it down with one error.
  EXPECT_EQ(machine.GuestErrors().CountContaining("CreateHob"), 1u);
  EXPECT_TRUE(core.Records().hobs.empty());
  // The upper edge that works: 0xFFF8 is the largest multiple of 8 a 16-bit length can hold, which
  // leaves 65504 bytes for data.
  ASSERT_NE(AddGuidHob(&NameA, 0xFFF8 - 24), nullptr);
  EXPECT_EQ(reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(core.Records().hobs[0].address)->HobLength, 0xFFF8u);
}

TEST_F(PeiServicesTest, ZeroLengthHobEndsTheWalk) {
  // A list whose second HOB claims length 0, followed by a GUID HOB that must not be reached.
  alignas(8) uint8_t list[8 + 8 + 24 + 8] = {};
  // Writes the first four bytes of a HOB header, type and then length. The reserved word behind
  // them stays zero from the initializer.
  const auto put = [&](size_t offset, uint16_t type, uint16_t length) {
    std::memcpy(list + offset, &type, 2);
    std::memcpy(list + offset + 2, &length, 2);
  };
  // The layout is 8 bytes at 0, 8 at 8, the 24-byte GUID HOB at 16 and the end marker at 40, 48
  // bytes in total. A walk moves on by adding the length, so a length of 0 at offset 8 would keep
  // it on that spot for good if it were not treated as the end.
  put(0, EFI_HOB_TYPE_MEMORY_ALLOCATION, 8);
  put(8, EFI_HOB_TYPE_RESOURCE_DESCRIPTOR, 0);
  put(16, EFI_HOB_TYPE_GUID_EXTENSION, 24);
  // The name follows the 8-byte generic header of the HOB at 16, so it sits at offset 24 of the
  // list.
  std::memcpy(list + 16 + 8, &NameA, 16);
  put(40, EFI_HOB_TYPE_END_OF_HOB_LIST, 8);
  EXPECT_EQ(NextHobOfGuidType(list), nullptr);
  EXPECT_EQ(FindNextGuidHob(&NameA, list), nullptr);
  // A GUID HOB of length 0 that does not match ends the search too, instead of being found again.
  put(8, EFI_HOB_TYPE_GUID_EXTENSION, 0);
  EXPECT_EQ(FindNextGuidHob(&NameA, list), nullptr);
  // With the length mended the HOB behind it is found.
  put(8, EFI_HOB_TYPE_RESOURCE_DESCRIPTOR, 8);
  EXPECT_EQ(FindNextGuidHob(&NameA, list), reinterpret_cast<EFI_HOB_GUID_TYPE*>(list + 16));
  // A GUID HOB too short to hold its name is stepped over, not compared: its "name" would be the
  // bytes of the HOB behind it.
  put(8, EFI_HOB_TYPE_GUID_EXTENSION, 8);
  // With the short HOB at offset 8, a name read from offset 16 would really be the header of the
  // next HOB. Even the walk that ignores names has to pass it and return the one at 16.
  EXPECT_EQ(NextHobOfGuidType(list), reinterpret_cast<EFI_HOB_GUID_TYPE*>(list + 16));
}

TEST_F(PeiServicesTest, ReservedMemoryHobDescribesTheRange) {
  // The start lies exactly at 4 GiB, so its low 32 bits are zero: a wrapper that cut the address
  // to 32 bits would record 0.
  AddReservedMemoryHob(0x100000000ull, 0x2000);
  ASSERT_EQ(core.Records().hobs.size(), 1u);
  const auto* hob = reinterpret_cast<const EFI_HOB_RESOURCE_DESCRIPTOR*>(core.Records().hobs[0].address);
  EXPECT_EQ(hob->Header.HobType, EFI_HOB_TYPE_RESOURCE_DESCRIPTOR);
  EXPECT_EQ(hob->Header.HobLength, 48u);
  const EFI_GUID zero{};
  EXPECT_EQ(std::memcmp(&hob->Owner, &zero, 16), 0);
  // Type and attribute are compared with plain numbers and not with names from the header, so a
  // wrong constant there would show up here as well.
  EXPECT_EQ(hob->ResourceType, 5u);
  EXPECT_EQ(hob->ResourceAttribute, 0x403u);
  EXPECT_EQ(hob->PhysicalStart, 0x100000000ull);
  EXPECT_EQ(hob->ResourceLength, 0x2000u);
}

TEST_F(PeiServicesTest, PoolAndDataPages) {
  auto* zeroed = static_cast<uint8_t*>(AllocateZeroedPool(40));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(zeroed[i], 0) << i;
  EXPECT_EQ(AllocatePool(0x10000), nullptr);
  // The refusal has to be passed on before any clearing takes place; zeroing the result without a
  // check would write through a null pointer.
  EXPECT_EQ(AllocateZeroedPool(0x10000), nullptr);

  void* pages = AllocateDataPages(2);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(AllocateDataPages(0), nullptr);
  // 0x10000 pages are 256 MiB, far more than the 4 MiB the fixture gives the core, so this request
  // is passed on and fails there.
  EXPECT_EQ(AllocateDataPages(0x10000), nullptr);
  const auto& allocations = core.Records().pageAllocations;
  // The two records are the request for 2 pages and the refused one for 0x10000, so a failed
  // request is recorded too.
  ASSERT_EQ(allocations.size(), 2u);  // 0 pages never reaches the core
  EXPECT_EQ(allocations[0].memoryType, EfiBootServicesData);
  EXPECT_EQ(allocations[0].address, reinterpret_cast<uintptr_t>(pages));
}

TEST_F(PeiServicesTest, AlignedReservedPagesKeepOnlyTheAlignedRun) {
  // Alignment is reached by asking for too much: 0x20000 is 32 pages, so 3 + 32 are requested.
  // Wherever that block starts, an aligned address lies at most 31 pages in, which leaves room for
  // the 3 wanted.
  auto* run = static_cast<uint8_t*>(AllocateAlignedReservedPages(3, 0x20000));
  ASSERT_NE(run, nullptr);
  const auto address = reinterpret_cast<uintptr_t>(run);
  EXPECT_EQ(address % 0x20000, 0u);
  const auto& allocation = core.Records().pageAllocations.at(0);
  EXPECT_EQ(allocation.memoryType, EfiReservedMemoryType);
  EXPECT_EQ(allocation.pages, 3u + 32u);
  // Goes through the whole block page by page: the three pages of the run must still be allocated
  // and the others given back. A free that is one page too long or too short on either side shows
  // up as a wrong state at that page number.
  for (uint32_t page = 0; page < allocation.pages; ++page) {
    const uint64_t at = allocation.address + page * 0x1000ull;
    const bool kept = at >= address && at < address + 3 * 0x1000;
    EXPECT_EQ(core.Memory().StateOf(at), kept ? MemoryArena::PageState::Allocated : MemoryArena::PageState::Freed)
        << page;
  }
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(PeiServicesTest, VariablesAndSettingsGoThroughTheirPpis) {
  uint8_t buffer[4] = {};
  UINTN size = sizeof(buffer);
  // The PPI is not installed yet, and the wrapper reports that as not found. The same size
  // variable goes into the second call, so this failure must leave enough capacity in it for two
  // bytes.
  EXPECT_EQ(GetVariable(u"Setup", &SetupGuid, &size, buffer), EFI_NOT_FOUND);

  platform::VariableStore store;
  store.Set("Setup", SetupGuid, {7, 8});
  platform::VariablePpi variables(store);
  ASSERT_EQ(variables.Install(core), EFI_SUCCESS);
  ASSERT_EQ(GetVariable(u"Setup", &SetupGuid, &size, buffer), EFI_SUCCESS);
  // The size goes in as the buffer's capacity, 4, and comes out as the length of the stored data,
  // 2.
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(buffer[1], 8);

  platform::PcdDatabase database;
  database.Set(34, 0);
  platform::PcdPpi pcd(database);
  ASSERT_EQ(pcd.InstallPcdPpi(core), EFI_SUCCESS);
  ASSERT_EQ(pcd.InstallPiPcdPpi(core), EFI_SUCCESS);
  EXPECT_EQ(GetPcdPpi(), pcd.Interface());
  EXPECT_EQ(GetPiPcdPpi(), pcd.PiInterface());
  // The value has bits in both 32-bit halves, so losing either half would be seen. The setter
  // hands back the value it was given.
  EXPECT_EQ(PcdSet64Value(34, 0x0000000480000000ull), 0x0000000480000000ull);
  EXPECT_EQ(database.Value(34), 0x0000000480000000ull);
}

// A board without the PCD module: reads give 0 (FALSE) and writes go nowhere, and the caller goes
// on; the PI PCD PPI is simply not there.
TEST_F(PeiServicesTest, WithoutPcdPpiReadsGiveZeroAndWritesGoNowhere) {
  EXPECT_EQ(GetPcdPpi(), nullptr);
  EXPECT_EQ(GetPiPcdPpi(), nullptr);
  EXPECT_EQ(PcdGet8(205), 0u);
  EXPECT_EQ(PcdGet16(8), 0u);
  EXPECT_EQ(PcdGet32(35), 0u);
  EXPECT_EQ(PcdGet64(61), 0u);
  EXPECT_EQ(PcdGetPtr(278), nullptr);
  EXPECT_EQ(PcdGetBool(192), FALSE);
  EXPECT_EQ(PcdGetSize(278), 0u);
  EXPECT_EQ(PcdGetPtrBytes(278).Bytes, nullptr);
  PcdSet8(129, 1);
  PcdSet32(168, 0x80000000);
  EXPECT_EQ(PcdSet64Value(34, 0x7FFFFFFFFFull), 0x7FFFFFFFFFull);

  // The PPI installed afterwards is found by the next access: nothing was remembered.
  platform::PcdDatabase database;
  database.Set(205, 7);
  platform::PcdPpi pcd(database);
  ASSERT_EQ(pcd.InstallPcdPpi(core), EFI_SUCCESS);
  EXPECT_EQ(PcdGet8(205), 7u);
  EXPECT_TRUE(database.Writes().empty());
}

// ---- A services table of the test's own, for the page arithmetic at given addresses ----

struct PageCall {
  uint64_t address;
  UINTN pages;
};

// Stands in for the core behind the services pointer. It answers page requests with a chosen
// address and status and records the arguments it receives, so a test can compare them with exact
// numbers.
struct FakeCore {
  // Must stay the first member. A services pointer is the address of a location holding the
  // table's address, and here that location is the start of the object, which is how Of gets from
  // the pointer back to the FakeCore.
  const EFI_PEI_SERVICES* table;  // what the services-pointer location holds
  EFI_PHYSICAL_ADDRESS answer = 0;
  EFI_STATUS allocateStatus = EFI_SUCCESS;
  std::vector<std::pair<uint32_t, UINTN>> allocations;
  std::vector<PageCall> frees;
  std::vector<std::pair<UINTN, uintptr_t>> volumeCalls;

  static FakeCore& Of(PeiServicesPtr services) { return *reinterpret_cast<FakeCore*>(const_cast<EFI_PEI_SERVICES**>(services)); }
  static EFI_STATUS EFIAPI AllocatePages(PeiServicesPtr s, uint32_t type, UINTN pages, EFI_PHYSICAL_ADDRESS* address) {
    FakeCore& fake = Of(s);
    fake.allocations.push_back({type, pages});
    // The address is written on success alone, so a wrapper that ignored the status would work
    // with whatever its own variable held before.
    if (fake.allocateStatus == EFI_SUCCESS) *address = fake.answer;
    return fake.allocateStatus;
  }
  static EFI_STATUS EFIAPI FreePages(PeiServicesPtr s, EFI_PHYSICAL_ADDRESS address, UINTN pages) {
    Of(s).frees.push_back({address, pages});
    return EFI_SUCCESS;
  }
  // Records the address of the caller's variable and not its content, so the test can tell that
  // the wrapper passed the very same pointer on.
  static EFI_STATUS EFIAPI FindNextVolume(PeiServicesPtr s, UINTN instance, EFI_PEI_FV_HANDLE* volume) {
    Of(s).volumeCalls.push_back({instance, reinterpret_cast<uintptr_t>(volume)});
    return EFI_NOT_FOUND;
  }
};

// Builds by hand the path by which the wrappers find their services: IDT base, the word below it,
// the location, the table. The constructor body runs once all members exist, so it can fill the
// table and take the addresses of members declared after scope.
class FakeServicesTest : public ::testing::Test {
 protected:
  FakeServicesTest() : scope(machine) {
    table.AllocatePages = FakeCore::AllocatePages;
    table.FreePages = FakeCore::FreePages;
    table.FfsFindNextVolume = FakeCore::FindNextVolume;
    fake.table = &table;
    // The word below the IDT base holds the services-pointer location.
    const auto location = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&fake));
    std::memcpy(idt, &location, 4);
    // The base is set 4 bytes into the array, which puts the word just written directly below it,
    // where the lookup reads.
    machine.SetIdtBase(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(idt + 4)));
  }

  Machine machine;
  ActiveMachineScope scope;
  // Slots the constructor does not fill stay null, so a test that makes a wrapper use a further
  // service has to add it there first.
  EFI_PEI_SERVICES table{};
  FakeCore fake{};
  alignas(8) uint8_t idt[4 + 0x800] = {};
};

struct AlignedCase {
  const char* what;
  UINTN pages;
  UINTN alignment;
  EFI_PHYSICAL_ADDRESS answer;
  // A result of 0 stands for a null pointer.
  uintptr_t result;
  UINTN pagesAsked;  // 0: the page service is not called
  std::vector<PageCall> frees;
};

TEST_F(FakeServicesTest, AlignedReservedPagesArithmetic) {
  // In the first case 1 + 16 pages are asked for and the block runs from 0x12345000 to 0x12356000.
  // The next 64 KiB boundary is 0x12350000, so 11 pages in front and 5 behind the kept one are
  // freed, and 11 + 1 + 5 is 17 again. Pages are 0x1000 aligned anyway, so an alignment up to that
  // size needs no surplus and no free.
  const AlignedCase cases[] = {
      {"head and tail", 1, 0x10000, 0x12345000, 0x12350000, 17, {{0x12345000, 11}, {0x12351000, 5}}},
      {"already aligned: tail only", 1, 0x10000, 0x12340000, 0x12340000, 17, {{0x12341000, 16}}},
      {"one page either side", 2, 0x2000, 0x12345000, 0x12346000, 4, {{0x12345000, 1}, {0x12348000, 1}}},
      {"page alignment: plain allocation", 3, 0x1000, 0x12345000, 0x12345000, 3, {}},
      {"small alignment: plain allocation", 1, 16, 0x12345000, 0x12345000, 1, {}},
      {"no pages", 0, 0x10000, 0x12345000, 0, 0, {}},
  };
  for (const auto& c : cases) {
    // One fake serves all the cases, so its records are emptied first; otherwise the counts below
    // would include the calls of earlier rows.
    fake.allocations.clear();
    fake.frees.clear();
    fake.answer = c.answer;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AllocateAlignedReservedPages(c.pages, c.alignment)), c.result) << c.what;
    if (c.pagesAsked == 0) {
      EXPECT_TRUE(fake.allocations.empty()) << c.what;
    } else {
      ASSERT_EQ(fake.allocations.size(), 1u) << c.what;
      EXPECT_EQ(fake.allocations[0].first, EfiReservedMemoryType) << c.what;
      EXPECT_EQ(fake.allocations[0].second, c.pagesAsked) << c.what;
    }
    // Fatal on a mismatch because the loop below indexes both lists by the expected count.
    ASSERT_EQ(fake.frees.size(), c.frees.size()) << c.what;
    for (size_t i = 0; i < c.frees.size(); ++i) {
      EXPECT_EQ(fake.frees[i].address, c.frees[i].address) << c.what << " free " << i;
      EXPECT_EQ(fake.frees[i].pages, c.frees[i].pages) << c.what << " free " << i;
    }
  }
}

TEST_F(FakeServicesTest, FailedPageServiceGivesNoneAndFreesNothing) {
  fake.allocateStatus = EFI_OUT_OF_RESOURCES;
  // The first call takes the path with surplus pages, the second the plain one. On the first, a
  // missing check would compute and free a head and tail of a block that was not given.
  EXPECT_EQ(AllocateAlignedReservedPages(1, 0x10000), nullptr);
  EXPECT_EQ(AllocateAlignedReservedPages(1, 0x1000), nullptr);
  EXPECT_EQ(AllocateDataPages(1), nullptr);
  EXPECT_TRUE(fake.frees.empty());
}

TEST_F(FakeServicesTest, VolumeSearchCallsItsSlot) {
  EFI_PEI_FV_HANDLE volume = nullptr;
  // The instance number, the pointer and the status all have to pass through the wrapper
  // unchanged.
  EXPECT_EQ(FfsFindNextVolume(3, &volume), EFI_NOT_FOUND);
  ASSERT_EQ(fake.volumeCalls.size(), 1u);
  EXPECT_EQ(fake.volumeCalls[0].first, 3u);
  EXPECT_EQ(fake.volumeCalls[0].second, reinterpret_cast<uintptr_t>(&volume));
}

// ---- Bytes ----

TEST(PeiServicesBytes, CopyIsCorrectForOverlapInBothDirections) {
  struct Case {
    const char* what;
    int dst;  // offsets into a 12-byte buffer holding 0..11
    int src;
    UINTN n;
    std::vector<uint8_t> expected;
  };
  // The overlapping rows fail if the copy runs the wrong way. With dst = src + 1, copying upwards
  // byte by byte would write 2 to offset 3, read it back for offset 4 and end with 2, 2, 2, 2
  // instead of 2, 3, 4, 5. With dst = src - 1, copying downwards would spread the 5 in the same
  // way.
  const Case cases[] = {
      {"dst = src + 1", 3, 2, 4, {0, 1, 2, 2, 3, 4, 5, 7, 8, 9, 10, 11}},
      {"dst = src - 1", 1, 2, 4, {0, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11}},
      {"disjoint", 8, 0, 4, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}},
      {"dst == src", 2, 2, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"n == 0", 0, 5, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"dst just past the source", 4, 0, 4, {0, 1, 2, 3, 0, 1, 2, 3, 8, 9, 10, 11}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(CopyBytes(buffer.data() + c.dst, buffer.data() + c.src, c.n), buffer.data() + c.dst) << c.what;
    EXPECT_EQ(buffer, c.expected) << c.what;
  }
}

TEST(PeiServicesBytes, FillZeroAndGuids) {
  uint8_t bytes[4] = {1, 2, 3, 4};
  // The count comes before the value, the reverse of memset: this fills 0 bytes with 9 and so
  // changes nothing. Swapped arguments would zero 9 bytes of a 4-byte array.
  EXPECT_EQ(FillBytes(bytes, 0, 9), bytes);
  EXPECT_EQ(bytes[0], 1);
  // Two bytes from offset 1, so the untouched 1 and 4 on both sides show that the fill keeps to
  // its range.
  FillBytes(bytes + 1, 2, 9);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 9, 9, 4}));
  ZeroBytes(bytes, 3);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0, 0, 0, 4}));

  EFI_GUID copy{};
  CopyGuid(&copy, &NameA);
  EXPECT_EQ(GuidsEqual(&copy, &NameA), TRUE);
  // A difference in any one of the four words is seen.
  for (int word = 0; word < 4; ++word) {
    EFI_GUID changed = NameA;
    // Flips the top bit of the last byte of the word, at offsets 3, 7, 11 and 15 in turn. The copy
    // is made anew in each round, so exactly one word differs.
    reinterpret_cast<uint8_t*>(&changed)[word * 4 + 3] ^= 0x80;
    EXPECT_EQ(GuidsEqual(&changed, &NameA), FALSE) << word;
  }
}

}  // namespace
