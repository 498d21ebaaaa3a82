// The image's memory routines (module/core/memory_routines_ia32.cpp), built here under other
// names so that the program keeps the C library's, and held against the C library's results.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

extern "C" {
void* RomMemcpy(void* destination, const void* source, size_t count);
void* RomMemmove(void* destination, const void* source, size_t count);
void* RomMemset(void* destination, int value, size_t count);
int RomMemcmp(const void* left, const void* right, size_t count);
}

namespace {

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), uint8_t{1});
  return bytes;
}

TEST(RomMemoryRoutines, MoveKeepsEveryByteOfOverlappingRanges) {
  struct Case {
    size_t from, to, count;
  };
  // Destination above and below the source, by one byte and by more, touching and apart, empty.
  const Case cases[] = {{0, 1, 40}, {1, 0, 40}, {0, 7, 33}, {9, 2, 50}, {0, 40, 40}, {5, 5, 20}, {3, 4, 0}, {10, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " x" << c.count);
    std::vector<uint8_t> rom = Pattern(100), reference = Pattern(100);
    EXPECT_EQ(RomMemmove(rom.data() + c.to, rom.data() + c.from, c.count), rom.data() + c.to);
    std::memmove(reference.data() + c.to, reference.data() + c.from, c.count);
    EXPECT_EQ(rom, reference);
  }
  // The direction flag is clear again afterwards: a forward string copy still runs forward.
  std::vector<uint8_t> after = Pattern(16), target(16, 0);
  RomMemmove(after.data() + 1, after.data(), 8);
  RomMemcpy(target.data(), after.data(), 16);
  EXPECT_EQ(target, after);
}

TEST(RomMemoryRoutines, CopySetAndCompareAgreeWithTheCLibrary) {
  const std::vector<uint8_t> source = Pattern(77);
  std::vector<uint8_t> copy(77, 0);
  EXPECT_EQ(RomMemcpy(copy.data(), source.data(), source.size()), copy.data());
  EXPECT_EQ(copy, source);

  std::vector<uint8_t> set = Pattern(30);
  EXPECT_EQ(RomMemset(set.data() + 3, 0x1A5, 20), set.data() + 3);  // only the low byte counts
  for (size_t i = 0; i < set.size(); ++i) EXPECT_EQ(set[i], i >= 3 && i < 23 ? 0xA5 : i + 1) << i;

  struct Case {
    std::vector<uint8_t> a, b;
    size_t count;
  };
  const Case cases[] = {{{1, 2, 3}, {1, 2, 3}, 3}, {{1, 2, 3}, {1, 2, 4}, 3}, {{1, 0x80}, {1, 0x7F}, 2},
                        {{9}, {1}, 0},           {{0xFF, 0}, {0, 0xFF}, 2}};
  for (const Case& c : cases) {
    const int rom = RomMemcmp(c.a.data(), c.b.data(), c.count);
    const int reference = std::memcmp(c.a.data(), c.b.data(), c.count);
    EXPECT_EQ((rom > 0) - (rom < 0), (reference > 0) - (reference < 0));
  }
}

}  // namespace
