// The slot rules of the variable MTRRs: pairs read as ranges, overlapping slots resolved by
// precedence, and the merge that changes as few slots as it can.
#include <gtest/gtest.h>

#include "module/cache/variable_slots.h"

namespace {

constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t GiB = 1ull << 30;
constexpr AddressMasks Width39{39, (1ull << 39) - 1, ((1ull << 39) - 1) & ~0xFFFull};

bool Equal(const CacheRange& a, const CacheRange& b) {
  return a.Base == b.Base && a.Length == b.Length && a.Type == b.Type;
}

TEST(VariableSlots, PairsBecomeRangesInTheirOwnSlots) {
  const VariableMtrrPair pairs[4] = {
      {0x80000000, 0x7F80000800},
      {0x7C000006, 0x7FFC000000},  // valid bit clear
      {0, 0},
      {0xFFFFFF7B800000ull | 1, 0xFFFFFFFFFF800800ull},  // bits above the width are ignored
  };
  CacheRange slots[MaxVariableMtrrs];
  for (CacheRange& s : slots) s = {1, 1, CacheWriteBack};
  VariableMtrrsToRanges(pairs, 4, Width39, slots);
  EXPECT_TRUE(Equal(slots[0], {0x80000000, 2 * GiB, CacheUncacheable}));
  EXPECT_EQ(slots[1].Length, 0u);
  EXPECT_EQ(slots[2].Length, 0u);
  EXPECT_TRUE(Equal(slots[3], {0x7F7B800000, 8 * MiB, CacheWriteCombining}));
  for (UINTN i = 4; i < MaxVariableMtrrs; ++i) EXPECT_EQ(slots[i].Length, 0u) << i;
}

// Overlapping slots resolve as the processor resolves them, whatever their slot order.
TEST(VariableSlots, OverlapsResolveByPrecedence) {
  CacheRange slots[MaxVariableMtrrs] = {};
  slots[0] = {0, 2 * GiB, CacheWriteThrough};
  slots[1] = {0, 1 * GiB, CacheUncacheable};
  slots[2] = {0, 8 * GiB, CacheWriteBack};
  CacheRange ranges[WorkingRangeCapacity] = {{0, 1ull << 39, CacheUncacheable}};
  UINTN count = 1;
  ASSERT_EQ(ApplyVariableMtrrs(slots, 3, ranges, &count), EFI_SUCCESS);
  ASSERT_EQ(count, 4u);
  EXPECT_TRUE(Equal(ranges[0], {0, 1 * GiB, CacheUncacheable}));
  EXPECT_TRUE(Equal(ranges[1], {1 * GiB, 1 * GiB, CacheWriteThrough}));
  EXPECT_TRUE(Equal(ranges[2], {2 * GiB, 6 * GiB, CacheWriteBack}));
  EXPECT_TRUE(Equal(ranges[3], {8 * GiB, (1ull << 39) - 8 * GiB, CacheUncacheable}));
}

TEST(VariableSlots, MergeKeepsMatchesAndFillsFreedSlotsInListOrder) {
  const CacheRange a{0x80000000, 2 * GiB, CacheUncacheable};
  const CacheRange b{0x40000000, 1 * GiB, CacheWriteThrough};
  const CacheRange c{0x7C000000, 64 * MiB, CacheUncacheable};
  const CacheRange d{0x7B800000, 8 * MiB, CacheUncacheable};
  const CacheRange e{0x7B000000, 8 * MiB, CacheUncacheable};
  CacheRange slots[MaxVariableMtrrs] = {a, b, {}, c};
  CacheRange entries[] = {c, d, a, e};
  BOOLEAN modified[MaxVariableMtrrs];
  MergeVariableMtrrs(slots, 5, entries, 4, modified);

  EXPECT_TRUE(Equal(slots[0], a));
  EXPECT_TRUE(Equal(slots[1], d));  // B is gone; its slot is the first free one
  EXPECT_TRUE(Equal(slots[2], e));
  EXPECT_TRUE(Equal(slots[3], c));
  EXPECT_EQ(slots[4].Length, 0u);
  const BOOLEAN expected[5] = {FALSE, TRUE, TRUE, FALSE, FALSE};
  for (UINTN i = 0; i < 5; ++i) EXPECT_EQ(modified[i], expected[i]) << "slot " << i;
}

}  // namespace
