// SetRangeType: the list stays sorted and gapless through splits, joins and swallowed neighbours,
// and every failure leaves it exactly as it was.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "module/cache/set_range_type.h"

namespace {

constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t GiB = 1ull << 30;

using Ranges = std::vector<CacheRange>;

// Order and count matter as well as content: two lists that cover the same addresses with the same
// types but are split differently are not the same, which is how a missed join shows up.
bool Same(const Ranges& a, const Ranges& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].Base != b[i].Base || a[i].Length != b[i].Length || a[i].Type != b[i].Type) return false;
  }
  return true;
}

// The second number of each line is the length, not the end address, matching the way the expected
// lists are written.
std::string Describe(const Ranges& ranges) {
  std::string text;
  for (const CacheRange& r : ranges) {
    char line[96];
    std::snprintf(line, sizeof(line), "[0x%llx, +0x%llx) %u\n", static_cast<unsigned long long>(r.Base),
                  static_cast<unsigned long long>(r.Length), static_cast<unsigned>(r.Type));
    text += line;
  }
  return text;
}

// One call of SetRangeType with the status it must return. For a failing step the expected list is
// simply the list before it.
struct Step {
  uint64_t base;
  uint64_t length;
  CacheType type;
  EFI_STATUS status;
  Ranges after;  // the whole list after the step
};

// The capacity is the limit the call is told, not the size of the storage behind it, and the start
// list must fit within it.
struct Sequence {
  const char* name;
  UINTN capacity;
  Ranges start;
  std::vector<Step> steps;
  friend void PrintTo(const Sequence& c, std::ostream* out) { *out << c.name; }
};

class SetRangeTypeSequence : public ::testing::TestWithParam<Sequence> {};

// The steps of a sequence share one array and one count, so each step works on what the step
// before it left behind, and an early wrong result also spoils the later steps.
TEST_P(SetRangeTypeSequence, GivesTheListOfEveryStep) {
  const Sequence& sequence = GetParam();
  // Four extra entries lie behind the capacity and serve as a guard: with capacity 5 the array has
  // 9 entries and indices 5 to 8 must keep their 0xDEAD base. Entries between the count and the
  // capacity hold the same filler, but a step may use them freely, so they are not checked.
  std::vector<CacheRange> storage(sequence.capacity + 4, CacheRange{0xDEAD, 0xDEAD, CacheWriteBack});
  std::copy(sequence.start.begin(), sequence.start.end(), storage.begin());
  UINTN count = static_cast<UINTN>(sequence.start.size());

  for (size_t i = 0; i < sequence.steps.size(); ++i) {
    const Step& step = sequence.steps[i];
    const EFI_STATUS status =
        SetRangeType(storage.data(), sequence.capacity, &count, step.base, step.length, step.type);
    // The list is cut at the count the call left, so a refused step that changed only the count
    // fails the comparison too.
    const Ranges now(storage.begin(), storage.begin() + count);
    EXPECT_EQ(status, step.status) << "step " << i;
    EXPECT_TRUE(Same(now, step.after)) << "step " << i << " gave\n" << Describe(now);
    // Nothing may be written past the capacity, even transiently.
    for (size_t k = sequence.capacity; k < storage.size(); ++k) EXPECT_EQ(storage[k].Base, 0xDEADu) << "step " << i;
  }
}

// A 2^36 address space without gaps: each base is the end of the range before it, and the third
// range runs from 2 GiB to 4 GiB.
const Ranges FourRanges = {{0, MiB, CacheUncacheable},
                           {MiB, 0x80000000 - MiB, CacheWriteBack},
                           {0x80000000, 2 * GiB, CacheUncacheable},
                           {4 * GiB, (1ull << 36) - 4 * GiB, CacheWriteBack}};

// FourRanges after 16 MiB at 0x10000000 became write combining. The new range ends at 0x11000000,
// inside the first write-back range, which is therefore left in two pieces, and four entries
// become six.
const Ranges FourRangesWithWc = {{0, MiB, CacheUncacheable},
                                 {MiB, 0x10000000 - MiB, CacheWriteBack},
                                 {0x10000000, 16 * MiB, CacheWriteCombining},
                                 {0x11000000, 0x80000000 - 0x11000000, CacheWriteBack},
                                 {0x80000000, 2 * GiB, CacheUncacheable},
                                 {4 * GiB, (1ull << 36) - 4 * GiB, CacheWriteBack}};

// In the first sequence the span at 0x7F000000 ends at 0x80000000, where an uncacheable range
// starts, so the two join into a length of 0x01000000 + 0x80000000 = 0x81000000. The capacities 5
// and 6 stand on either side of the six entries a split needs. In CutAtEndKeepsItsType the span
// ends at 3.5 MiB, so the write-protected range keeps its last 0x80000 bytes. The first refused
// span of the last sequence starts inside the list but runs 1 MiB past its end.
INSTANTIATE_TEST_SUITE_P(
    Examples, SetRangeTypeSequence,
    ::testing::Values(
        Sequence{"SplitThenAlreadyThenJoinLeft",
                 8,
                 {{0, MiB, CacheUncacheable}, {MiB, (1ull << 36) - MiB, CacheWriteBack}},
                 {{0x80000000, 2 * GiB, CacheUncacheable, EFI_SUCCESS, FourRanges},
                  {0xC0000000, 16 * MiB, CacheUncacheable, EFI_ALREADY_STARTED, FourRanges},
                  {0x7F000000, 16 * MiB, CacheUncacheable, EFI_SUCCESS,
                   {{0, MiB, CacheUncacheable},
                    {MiB, 0x7F000000 - MiB, CacheWriteBack},
                    {0x7F000000, 0x81000000, CacheUncacheable},
                    {4 * GiB, (1ull << 36) - 4 * GiB, CacheWriteBack}}}}},
        Sequence{"SplitNeedsSixEntriesCapacityFive",
                 5,
                 FourRanges,
                 {{0x10000000, 16 * MiB, CacheWriteCombining, EFI_OUT_OF_RESOURCES, FourRanges}}},
        Sequence{"SplitNeedsSixEntriesCapacitySix",
                 6,
                 FourRanges,
                 {{0x10000000, 16 * MiB, CacheWriteCombining, EFI_SUCCESS, FourRangesWithWc}}},
        // A span that ends where a range of its type begins swallows that range, and the ranges it
        // covers in between disappear; the list shrinks.
        Sequence{"SwallowRightNeighbourAndCoveredRanges",
                 8,
                 FourRangesWithWc,
                 {{0x0F000000, 0x80000000 - 0x0F000000, CacheUncacheable, EFI_SUCCESS,
                   {{0, MiB, CacheUncacheable},
                    {MiB, 0x0F000000 - MiB, CacheWriteBack},
                    {0x0F000000, 4 * GiB - 0x0F000000, CacheUncacheable},
                    {4 * GiB, (1ull << 36) - 4 * GiB, CacheWriteBack}}}}},
        // Exactly one whole range changes type and joins both neighbours: three entries become one.
        Sequence{"JoinBothNeighbours",
                 8,
                 {{0, MiB, CacheUncacheable}, {MiB, MiB, CacheWriteBack}, {2 * MiB, 2 * MiB, CacheUncacheable}},
                 {{MiB, MiB, CacheUncacheable, EFI_SUCCESS, {{0, 4 * MiB, CacheUncacheable}}}}},
        // The cut piece at the end keeps the type it had although the move of the tail runs over
        // its slot.
        Sequence{"CutAtEndKeepsItsType",
                 8,
                 {{0, MiB, CacheWriteBack},
                  {MiB, MiB, CacheUncacheable},
                  {2 * MiB, MiB, CacheWriteThrough},
                  {3 * MiB, MiB, CacheWriteProtected},
                  {4 * MiB, 4 * MiB, CacheWriteBack}},
                 {{0, 0x380000, CacheWriteCombining, EFI_SUCCESS,
                   {{0, 0x380000, CacheWriteCombining},
                    {0x380000, 0x80000, CacheWriteProtected},
                    {4 * MiB, 4 * MiB, CacheWriteBack}}}}},
        Sequence{"SpanOutsideTheListOrEmpty",
                 8,
                 FourRanges,
                 {{(1ull << 36) - MiB, 2 * MiB, CacheUncacheable, EFI_INVALID_PARAMETER, FourRanges},
                  {MiB, 0, CacheUncacheable, EFI_INVALID_PARAMETER, FourRanges}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
