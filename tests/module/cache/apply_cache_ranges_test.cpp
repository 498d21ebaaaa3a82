// Cache requests on an MtrrImage: the fixed and variable registers each request produces, the slot
// merge that leaves pairs in place, and every refusal leaving the image as it was.
#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "module/cache/apply_cache_ranges.h"
#include "mtrr_machine.h"

namespace mtrr_check {
namespace {

constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t GiB = 1ull << 30;
constexpr uint64_t Wb8 = 0x0606060606060606, Wp8 = 0x0505050505050505;

struct Request {
  uint64_t base;
  uint64_t length;
  uint32_t type;
  EFI_STATUS status;
};

struct Pair {
  UINTN index;
  uint64_t base;
  uint64_t mask;
};

struct ImageCase {
  const char* name;
  MtrrMachineShape machine;
  std::vector<Request> requests;
  // The image after the last request. Pairs not listed are zero.
  std::optional<std::array<uint64_t, FixedMtrrCount>> fixed;  // nullopt: all zero
  std::vector<Pair> pairs;
  uint64_t defaultType;
  friend void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }
};

MtrrImage FreshImage() {
  MtrrImage image;
  std::memset(&image, 0, sizeof(image));
  image.DefaultType = 6;
  return image;
}

class ImageRequests : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageRequests, GiveTheRegisterImage) {
  const ImageCase& c = GetParam();
  MtrrMachine machine(c.machine);
  MtrrImage image = FreshImage();
  for (size_t i = 0; i < c.requests.size(); ++i) {
    const Request& r = c.requests[i];
    const MtrrImage before = image;
    EXPECT_EQ(SetRangeCacheType(&image, static_cast<CacheType>(r.type), r.base, r.length), r.status) << "request " << i;
    if (EFI_ERROR(r.status)) {
      EXPECT_EQ(std::memcmp(&before, &image, sizeof(image)), 0) << "request " << i;
    }
  }

  const std::array<uint64_t, FixedMtrrCount> fixed = c.fixed.value_or(std::array<uint64_t, FixedMtrrCount>{});
  for (UINTN i = 0; i < FixedMtrrCount; ++i) EXPECT_EQ(image.Fixed[i], fixed[i]) << "fixed " << i;
  for (UINTN i = 0; i < MaxVariableMtrrs; ++i) {
    Pair want{i, 0, 0};
    for (const Pair& p : c.pairs) {
      if (p.index == i) want = p;
    }
    EXPECT_EQ(image.Variable[i].Base, want.base) << "pair " << i;
    EXPECT_EQ(image.Variable[i].Mask, want.mask) << "pair " << i;
  }
  EXPECT_EQ(image.DefaultType, c.defaultType);
  // The image form never touches the registers.
  platform::AccessFilter msrWrites;
  msrWrites.kind = platform::AccessKind::Msr;
  msrWrites.direction = platform::AccessDirection::Write;
  EXPECT_EQ(machine.machine().Log().Count(msrWrites), 0u);
}

const std::vector<Request> SmramRequests = {{0x80000000, 2 * GiB, 0, EFI_SUCCESS},
                                            {0x7C000000, 64 * MiB, 0, EFI_SUCCESS},
                                            {0x7B800000, 8 * MiB, 0, EFI_SUCCESS}};
const std::vector<Pair> SmramPairs = {
    {0, 0x80000000, 0x7F80000800}, {1, 0x7C000000, 0x7FFC000800}, {2, 0x7B800000, 0x7FFF800800}};

std::vector<Request> Join(std::vector<Request> a, const std::vector<Request>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 33 isolated 16 MiB UC blocks, each needing an MTRR of its own.
std::vector<Request> IsolatedBlocks(unsigned count, unsigned failFrom) {
  std::vector<Request> requests;
  for (unsigned k = 0; k < count; ++k) {
    requests.push_back({(2 * k + 1) * 16 * MiB, 16 * MiB, 0, k < failFrom ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES});
  }
  return requests;
}

std::vector<Pair> IsolatedPairs(unsigned count) {
  std::vector<Pair> pairs;
  for (unsigned k = 0; k < count; ++k) pairs.push_back({k, (2 * k + 1) * 16 * MiB, 0x7FFF000800});
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ImageRequests,
    ::testing::Values(
        ImageCase{"FixedRangesOfTheFirstMegabyte",
                  {},
                  {{0, 0xA0000, 6, EFI_SUCCESS}, {0xA0000, 0x20000, 0, EFI_SUCCESS}, {0xC0000, 0x40000, 5, EFI_SUCCESS}},
                  std::array<uint64_t, FixedMtrrCount>{Wb8, Wb8, 0, Wp8, Wp8, Wp8, Wp8, Wp8, Wp8, Wp8, Wp8},
                  {},
                  0xC06},
        ImageCase{"SmramBlocksOneCallEach", {}, SmramRequests, std::nullopt, SmramPairs, 0xC06},
        // The pairs already in place stay where they are; the new block takes the next free slot.
        ImageCase{"FurtherBlockLeavesPairsInPlace",
                  {},
                  Join(SmramRequests, {{0x68000000, 64 * MiB, 0, EFI_SUCCESS}}),
                  std::nullopt,
                  {SmramPairs[0], SmramPairs[1], SmramPairs[2], {3, 0x68000000, 0x7FFC000800}},
                  0xC06},
        ImageCase{"TooFewPairsKeepsTheImage",
                  {39, 2},
                  {{0x80000000, 2 * GiB, 0, EFI_SUCCESS},
                   {0x7C000000, 64 * MiB, 0, EFI_SUCCESS},
                   {0x7B800000, 8 * MiB, 0, EFI_OUT_OF_RESOURCES}},
                  std::nullopt,
                  {SmramPairs[0], SmramPairs[1]},
                  0xC06},
        ImageCase{"RequestAcrossOneMegabyte",
                  {},
                  {{0xF0000, 0x20000, 5, EFI_SUCCESS}},
                  std::array<uint64_t, FixedMtrrCount>{0, 0, 0, 0, 0, 0, 0, 0, 0, Wp8, Wp8},
                  {{0, 0x100005, 0x7FFFFF0800}},
                  0xC06},
        // The forced UC first megabyte is absorbed into the block, not removed from it.
        ImageCase{"LowFourGiBUncacheable", {}, {{0, 4 * GiB, 0, EFI_SUCCESS}}, std::nullopt, {{0, 0, 0x7F00000800}},
                  0xC06},
        ImageCase{"EndsExactlyAtTheTopOfTheAddressSpace",
                  {},
                  {{0x7F00000000, 4 * GiB, 0, EFI_SUCCESS}},
                  std::nullopt,
                  {{0, 0x7F00000000, 0x7F00000800}},
                  0xC06},
        // Turning a UC block back to the default type frees its pair.
        ImageCase{"BackToTheDefaultEmptiesThePair",
                  {},
                  {{0x80000000, 2 * GiB, 0, EFI_SUCCESS}, {0x80000000, 2 * GiB, 6, EFI_SUCCESS}},
                  std::nullopt,
                  {},
                  0xC06},
        // Without the address-size leaf the processor has 36 address bits.
        ImageCase{"WidthWithoutTheAddressSizeLeaf",
                  {39, 8, true, true, false},
                  {{0xF00000000, 4 * GiB, 0, EFI_SUCCESS}, {0x7F00000000, 4 * GiB, 0, EFI_UNSUPPORTED}},
                  std::nullopt,
                  {{0, 0xF00000000, 0xF00000800}},
                  0xC06},
        // No processor has more than 52 address bits; a larger report is taken as 52.
        ImageCase{"WidthAboveTheArchitecturalLimit",
                  {64, 8},
                  {{0x80000000, 2 * GiB, 0, EFI_SUCCESS},
                   {(1ull << 52) - 4 * GiB, 4 * GiB, 0, EFI_SUCCESS},
                   {1ull << 52, 4 * GiB, 0, EFI_UNSUPPORTED}},
                  std::nullopt,
                  {{0, 0x80000000, 0xFFFFF80000800}, {1, 0xFFFFF00000000, 0xFFFFF00000800}},
                  0xC06},
        ImageCase{"WidthAtTheTopOfTheCpuidByte",
                  {255, 8},
                  {{0x80000000, 2 * GiB, 0, EFI_SUCCESS}, {1ull << 52, 4 * GiB, 0, EFI_UNSUPPORTED}},
                  std::nullopt,
                  {{0, 0x80000000, 0xFFFFF80000800}},
                  0xC06},
        // A processor reporting 40 variable MTRRs gets the 32 the image holds, and no pair is ever
        // placed past them (where DefaultType lies).
        ImageCase{"MoreThan32VariableMtrrsReported", {39, 40}, IsolatedBlocks(33, 32), std::nullopt, IsolatedPairs(32),
                  0xC06},
        ImageCase{"RefusedRequests",
                  {},
                  {{0xC0800, 0x800, 5, EFI_UNSUPPORTED},
                   {0xC0000, 0x1800, 5, EFI_UNSUPPORTED},
                   {0x80000, 0x1000, 5, EFI_UNSUPPORTED},  // not a whole 16 KiB unit
                   {0x100000, 0, 0, EFI_INVALID_PARAMETER},
                   {0x100000, 0x1000, 2, EFI_INVALID_PARAMETER},
                   {0x100000, 0x1000, 7, EFI_INVALID_PARAMETER},
                   {0x1000800, 0x1000, 0, EFI_UNSUPPORTED},
                   {0x7F00000000, 8 * GiB, 0, EFI_UNSUPPORTED},
                   {0x1000, ~0xFFFull, 0, EFI_UNSUPPORTED}},  // the end wraps past 2^64
                  std::nullopt,
                  {},
                  6},
        ImageCase{"NoMtrrFeature", {39, 8, false}, {{0, 0xA0000, 6, EFI_UNSUPPORTED}}, std::nullopt, {}, 6},
        ImageCase{"NoFixedRanges", {39, 8, true, false}, {{0x80000000, 2 * GiB, 0, EFI_UNSUPPORTED}}, std::nullopt, {},
                  6},
        ImageCase{"NoVariableMtrrs", {39, 0}, {{0, 0xA0000, 6, EFI_UNSUPPORTED}}, std::nullopt, {}, 6}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// The calculation's scratch need reaches the caller of the general form; the image stays as it was.
TEST(ApplyCacheRangesScratch, TooSmallScratchRaisesTheSizeAndChangesNothing) {
  MtrrMachine machine;
  MtrrImage image = FreshImage();
  const MtrrImage before = image;
  uint64_t scratch[32];
  UINTN scratchSize = 256;
  const CacheRange request{0x7B800000, 0x84800000, CacheUncacheable};
  EXPECT_EQ(ApplyCacheRanges(&image, scratch, &scratchSize, &request, 1), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(scratchSize, 1593u);
  EXPECT_EQ(std::memcmp(&before, &image, sizeof(image)), 0);
}

}  // namespace
}  // namespace mtrr_check
