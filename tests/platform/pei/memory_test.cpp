// Pool and pages: where they come from, what FreePages gives back, and what is never reused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/pei/fixed_mapping.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Checks the two allocators that share one block of memory: pool grows up from the bottom, behind
// the HOB list, and page runs grow down from the top until the two meet. The handoff table's
// free-memory bounds follow both. Freed pages change state and contents but are not handed out
// again. The fixture tests go through the services table, and the guard tests at the end build a
// MemoryArena directly to switch red zones on or off.
constexpr uint32_t Page = 0x1000;

class PeiMemoryTest : public ::testing::Test {
 protected:
  PeiMemoryTest() : core(machine, Settings()), s(core.ServicesLocation()) {}
  static PeiCoreSettings Settings() {
    PeiCoreSettings settings;
    // 64 pages less 4 for the HOB list leave 60 for pool and page runs, the figure the tests below
    // count with.
    settings.memorySize = 64 * Page;
    settings.hobListSize = 4 * Page;
    // Limits a single pool request, not the total: several requests of this size succeed in one
    // test.
    settings.poolLimit = 0x100;
    return settings;
  }
  // Returns 0 when the allocation fails, since a refusal leaves address untouched; callers can
  // therefore compare with 0. It uses EXPECT because ASSERT works only in functions returning
  // void.
  uint64_t Pages(uint32_t count, uint32_t type = EfiBootServicesData) {
    EFI_PHYSICAL_ADDRESS address = 0;
    EXPECT_EQ((*s)->AllocatePages(s, type, count, &address), EFI_SUCCESS);
    return address;
  }
  EFI_STATUS Free(uint64_t address, uint32_t count) { return (*s)->FreePages(s, address, count); }
  // Addresses handed out are real host addresses, so the contents can be read directly.
  bool AllBytes(uint64_t address, uint32_t bytes, uint8_t value) {
    const auto* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    return std::all_of(p, p + bytes, [&](uint8_t b) { return b == value; });
  }

  Machine machine;
  PeiCore core;
  PeiServicesPtr s;
};

TEST_F(PeiMemoryTest, PagesAreAlignedDisjointAndFromTheArena) {
  const uint64_t a = Pages(3);
  const uint64_t b = Pages(1, EfiReservedMemoryType);
  EXPECT_EQ(a % Page, 0u);
  EXPECT_EQ(b % Page, 0u);
  // Accepts either order, so disjointness does not depend on the direction of growth.
  EXPECT_TRUE(b + Page <= a || a + 3 * Page <= b);
  EXPECT_GE(std::min(a, b), core.Memory().Bottom());
  EXPECT_LE(std::max(a + 3 * Page, b + Page), core.Memory().Top());
  EXPECT_TRUE(AllBytes(a, 3 * Page, MemoryArena::NewMemoryFill));
  // The top of free memory is the start of the lowest run handed out so far.
  EXPECT_EQ(core.Hob().HandoffTable()->EfiFreeMemoryTop, std::min(a, b));

  const auto& records = core.Records().pageAllocations;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].pages, 3u);
  EXPECT_EQ(records[1].memoryType, EfiReservedMemoryType);
  EXPECT_EQ(records[1].address, b);
}

TEST_F(PeiMemoryTest, PageRequestsItCannotMeetAreRefused) {
  struct Case {
    uint32_t type;
    uint32_t pages;
    EFI_STATUS status;
  };
  // In the last case 0x100000 pages of 0x1000 bytes are 2^32 bytes, which would wrap to 0 in
  // 32-bit arithmetic and look like a request that fits.
  constexpr Case Cases[] = {
      {EfiBootServicesData, 0, EFI_INVALID_PARAMETER},
      {7, 1, EFI_INVALID_PARAMETER},   // conventional memory is not a type one allocates
      {11, 1, EFI_INVALID_PARAMETER},  // nor memory-mapped I/O
      {EfiBootServicesData, 61, EFI_OUT_OF_RESOURCES},  // 64 pages less the 4 of the HOB list
      {EfiBootServicesData, 0x00100000, EFI_OUT_OF_RESOURCES},
  };
  for (const auto& c : Cases) {
    // A marker value, to show that a refused request does not write its output.
    EFI_PHYSICAL_ADDRESS address = 0x1234;
    EXPECT_EQ((*s)->AllocatePages(s, c.type, c.pages, &address), c.status) << c.type << "/" << c.pages;
    EXPECT_EQ(address, 0x1234u);
  }
  EXPECT_EQ((*s)->AllocatePages(s, EfiBootServicesData, 1, nullptr), EFI_INVALID_PARAMETER);
  // All 60 pages are still there, so none of the refused requests used up memory.
  EXPECT_NE(Pages(60), 0u);
}

TEST_F(PeiMemoryTest, FreePagesReleasesExactlyThePagesNamed) {
  const uint64_t run = Pages(8);
  // Frees pages 0 and 1, then 5 to 7, leaving 2 to 4 allocated in the middle of the run.
  ASSERT_EQ(Free(run, 2), EFI_SUCCESS);
  ASSERT_EQ(Free(run + 5 * Page, 3), EFI_SUCCESS);
  for (uint32_t page = 0; page < 8; ++page) {
    const bool freed = page < 2 || page >= 5;
    EXPECT_EQ(core.Memory().StateOf(run + page * Page),
              freed ? MemoryArena::PageState::Freed : MemoryArena::PageState::Allocated)
        << page;
    // Freeing overwrites a page with its own fill, so stale use shows; the pages kept still hold
    // the fill they were handed out with.
    EXPECT_TRUE(AllBytes(run + page * Page, Page, freed ? MemoryArena::FreedPageFill : MemoryArena::NewMemoryFill));
  }
  const auto& releases = core.Records().pageReleases;
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases[1].address, run + 5 * Page);
  EXPECT_EQ(releases[1].pages, 3u);

  // Freed pages are not handed out again.
  const uint64_t next = Pages(1);
  // The new page lies below the run, although five freed pages above it could have held it.
  EXPECT_LT(next, run);
}

TEST_F(PeiMemoryTest, FreePagesOfPagesNotHeldIsRefused) {
  const uint64_t run = Pages(2);
  ASSERT_EQ(Free(run, 1), EFI_SUCCESS);
  EXPECT_EQ(Free(run, 1), EFI_NOT_FOUND);                 // already free
  // The first of the two pages is held and the second is not. The request is refused whole, so the
  // held page stays allocated, as checked below.
  EXPECT_EQ(Free(run + Page, 2), EFI_NOT_FOUND);          // runs past the allocation
  EXPECT_EQ(Free(run - 4 * Page, 1), EFI_NOT_FOUND);      // never handed out
  EXPECT_EQ(Free(run + 0x800, 1), EFI_INVALID_PARAMETER);  // not page aligned
  EXPECT_EQ(Free(run + Page, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Free(0x10000000, 1), EFI_NOT_FOUND);
  EXPECT_EQ(core.Memory().StateOf(run + Page), MemoryArena::PageState::Allocated);
  // One error for each of the six refusals; the successful call adds none.
  EXPECT_EQ(machine.GuestErrors().CountContaining("FreePages"), 6u);
}

TEST_F(PeiMemoryTest, PoolIsAlignedDisjointAndBounded) {
  std::vector<uintptr_t> buffers;
  // Sizes take 8, 8, 16 and 0x100 bytes once rounded. The last equals the pool limit and must
  // still succeed.
  for (uint32_t size : {1u, 0u, 13u, 0x100u}) {
    void* buffer = nullptr;
    ASSERT_EQ((*s)->AllocatePool(s, size, &buffer), EFI_SUCCESS);
    buffers.push_back(reinterpret_cast<uintptr_t>(buffer));
  }
  for (size_t i = 0; i < buffers.size(); ++i) {
    EXPECT_EQ(buffers[i] % MemoryArena::PoolAlignment, 0u);
    if (i > 0) {
      // Strictly greater, so no two buffers share an address, not even the empty one.
      EXPECT_GT(buffers[i], buffers[i - 1]);
    }
  }
  EXPECT_EQ(buffers[2] - buffers[1], 8u);  // a zero-byte request still has an address of its own
  void* buffer = nullptr;
  // One byte over the limit for a single request, although the arena has plenty of room.
  EXPECT_EQ((*s)->AllocatePool(s, 0x101, &buffer), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ((*s)->AllocatePool(s, 8, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(core.Hob().HandoffTable()->EfiFreeMemoryBottom, buffers.back() + 0x100);
  // Four buffers and two refusals: failed pool requests are recorded too.
  EXPECT_EQ(core.Records().pool.size(), 6u);
}

TEST_F(PeiMemoryTest, PoolAndPagesMeetInTheMiddle) {
  // Leaves one of the 60 pages, 0x1000 bytes, which holds 16 pool buffers of 0x100.
  ASSERT_NE(Pages(59), 0u);
  void* buffer = nullptr;
  int made = 0;
  while ((*s)->AllocatePool(s, 0x100, &buffer) == EFI_SUCCESS && made < 1000) ++made;
  EXPECT_EQ(made, 16);  // one page left between them
  EFI_PHYSICAL_ADDRESS address = 0;
  // The pool has taken the last free page, so the page allocator finds no room from the other
  // side.
  EXPECT_EQ((*s)->AllocatePages(s, EfiBootServicesData, 1, &address), EFI_OUT_OF_RESOURCES);
}

// Red zones: a write one byte past a pool buffer or a page run shows, naming the allocation; a
// buffer used up to its last byte does not.
TEST(PeiMemoryGuards, AWritePastAnAllocationChangesItsRedZone) {
  // The last argument switches the guards on.
  MemoryArena arena(64 * Page, 4 * Page, 0x1000, true);
  void* used = nullptr;
  void* overrun = nullptr;
  // 13 is not a multiple of 8, so the test can tell whether the guard starts right at the end of
  // the buffer or only after the rounding.
  ASSERT_EQ(arena.AllocatePool(13, &used), EFI_SUCCESS);
  ASSERT_EQ(arena.AllocatePool(13, &overrun), EFI_SUCCESS);
  EFI_PHYSICAL_ADDRESS pages = 0;
  ASSERT_EQ(arena.AllocatePages(EfiBootServicesData, 2, &pages), EFI_SUCCESS);
  EFI_PHYSICAL_ADDRESS above = 0;
  ASSERT_EQ(arena.AllocatePages(EfiBootServicesData, 1, &above), EFI_SUCCESS);
  // Guards keep pages aligned and pool buffers apart.
  EXPECT_EQ(above % Page, 0u);
  EXPECT_GE(reinterpret_cast<uintptr_t>(overrun), reinterpret_cast<uintptr_t>(used) + 13 + MemoryArena::GuardBytes);

  // Fills both allocations to their exact size, which must leave the guards unchanged.
  std::memset(used, 0, 13);
  std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(pages)), 0, 2 * Page);
  EXPECT_TRUE(arena.GuardBreaches().empty());

  // Offsets 13 and 15 are both past the 13-byte buffer. Offset 14 stays as it was, so the breach
  // counts two changed bytes, not a span of three.
  static_cast<uint8_t*>(overrun)[13] = 0;
  static_cast<uint8_t*>(overrun)[15] = 0;
  reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(pages))[2 * Page + 7] = 0;
  // Guards are compared when this is called; the writes themselves go unnoticed until then.
  const auto breaches = arena.GuardBreaches();
  ASSERT_EQ(breaches.size(), 2u);
  EXPECT_EQ(breaches[0].kind, MemoryArena::AllocationKind::Pool);
  EXPECT_EQ(breaches[0].address, reinterpret_cast<uintptr_t>(overrun));
  EXPECT_EQ(breaches[0].size, 13u);
  EXPECT_EQ(breaches[0].firstOffset, 13u);
  EXPECT_EQ(breaches[0].changedBytes, 2u);
  EXPECT_EQ(breaches[1].kind, MemoryArena::AllocationKind::Pages);
  EXPECT_EQ(breaches[1].address, pages);
  // Offsets count from the start of the allocation: two pages of 0x1000 and 7 more give 0x2007.
  EXPECT_EQ(breaches[1].firstOffset, 2 * Page + 7);
}

TEST(PeiMemoryGuards, WithoutGuardsAllocationsStayPackedAndNothingIsChecked) {
  MemoryArena arena(64 * Page, 4 * Page, 0x1000, false);
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(arena.AllocatePool(13, &first), EFI_SUCCESS);
  ASSERT_EQ(arena.AllocatePool(8, &second), EFI_SUCCESS);
  // 13 bytes round up to 16 with no guard in between.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second) - reinterpret_cast<uintptr_t>(first), 16u);
  // Lands in the rounding bytes, the same write that is reported when guards are on.
  static_cast<uint8_t*>(first)[13] = 0;
  EXPECT_TRUE(arena.GuardBreaches().empty());
  EXPECT_FALSE(arena.Guarded());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Board memory a thread gives back comes back to it at the same place and reads zero, as a fresh
// mapping would, even where the boot before wrote; one still held leaves the next take elsewhere.
TEST(KeptBoardMemory, ComesBackAtItsPlaceWithEveryByteZero) {
  constexpr uintptr_t Preferred = 0x4C000000;
  constexpr uint32_t Size = 64 * Page;
  auto* first = static_cast<uint8_t*>(TakeBoardMemory(Preferred, Size));
  ASSERT_EQ(reinterpret_cast<uintptr_t>(first), Preferred);
  // Pages written in part and whole, one only read, the last byte.
  first[0] = 1;
  std::memset(first + 3 * Page, 0xAF, Page);
  first[10 * Page + 7] = 2;
  volatile uint8_t read = first[20 * Page];
  (void)read;
  first[Size - 1] = 3;

  auto* held = static_cast<uint8_t*>(TakeBoardMemory(Preferred, Size));
  EXPECT_NE(held, first);
  GiveBackBoardMemory(first, Size);
  auto* again = static_cast<uint8_t*>(TakeBoardMemory(Preferred, Size));
  EXPECT_EQ(again, first);
  EXPECT_TRUE(std::all_of(again, again + Size, [](uint8_t b) { return b == 0; }));
  GiveBackBoardMemory(held, Size);
  GiveBackBoardMemory(again, Size);

  // A block of another size at that place is given up for the new one.
  auto* other = static_cast<uint8_t*>(TakeBoardMemory(Preferred, 2 * Size));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(other), Preferred);
  EXPECT_TRUE(std::all_of(other, other + 2 * Size, [](uint8_t b) { return b == 0; }));
  GiveBackBoardMemory(other, 2 * Size);
}

// The zeroing steps over untouched pages eight at a time: a touched page at each place within such
// a group, and one in a tail that no group of eight reaches, is zero all the same.
TEST(KeptBoardMemory, ZeroesATouchedPageAtEveryPlaceOfAGroupOfEight) {
  constexpr uintptr_t Preferred = 0x4C000000;
  constexpr uint32_t Pages = 8 * 8 + 3;
  constexpr uint32_t Size = Pages * Page;
  auto* first = static_cast<uint8_t*>(TakeBoardMemory(Preferred, Size));
  for (uint32_t group = 0; group < 8; ++group) first[(8 * group + group) * Page + 5] = 0x5A;
  first[(Pages - 1) * Page] = 0x5A;
  GiveBackBoardMemory(first, Size);
  auto* again = static_cast<uint8_t*>(TakeBoardMemory(Preferred, Size));
  ASSERT_EQ(again, first);
  for (uint32_t page = 0; page < Pages; ++page)
    EXPECT_TRUE(std::all_of(again + page * Page, again + (page + 1) * Page, [](uint8_t b) { return b == 0; }))
        << "page " << page;
  GiveBackBoardMemory(again, Size);
}

}  // namespace
}  // namespace platform
