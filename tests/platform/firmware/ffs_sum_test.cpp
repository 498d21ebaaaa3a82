// The FFS byte sum goes sixteen bytes at a time with a tail of words and bytes:
// every split of a length into those parts, at every start alignment, and a run
// long enough that lanes of 0xFF bytes hold far more than a byte, must give the
// sum a plain byte loop gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/firmware/ffs_file_checks.h"

namespace platform {
namespace {

uint8_t BytewiseSum(std::span<const uint8_t> bytes) {
  return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

TEST(FfsSum8, MatchesTheBytewiseSumForEveryLengthAndStart) {
  std::vector<uint8_t> bytes(3 + 80);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  for (size_t start = 0; start < 4; ++start) {
    for (size_t length = 0; start + length <= bytes.size(); ++length) {
      const std::span<const uint8_t> part(bytes.data() + start, length);
      EXPECT_EQ(FfsSum8(part), BytewiseSum(part)) << "start " << start << ", length " << length;
    }
  }
}

TEST(FfsSum8, MatchesTheBytewiseSumOverALongRunOfHighBytes) {
  const std::vector<uint8_t> bytes(4 * 1024 * 1024 + 7, 0xFF);
  EXPECT_EQ(FfsSum8(bytes), BytewiseSum(bytes));
  EXPECT_EQ(FfsSum8(bytes), static_cast<uint8_t>(0xFF * bytes.size()));
}

}  // namespace
}  // namespace platform
