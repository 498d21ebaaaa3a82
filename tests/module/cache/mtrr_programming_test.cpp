// The direct form of the cache requests and the register copy of an image: what reaches the
// processor, in which order, and that every MTRR write happens inside the update window
// (interrupts off, caches disabled and flushed, global pages off, MTRRs disabled).
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>
#include <vector>

#include "module/cache/apply_cache_ranges.h"
#include "module/cache/mtrr_update.h"
#include "module/cache/mtrr_write.h"
#include "mtrr_machine.h"
#include "platform/text/access_text.h"

namespace mtrr_check {
namespace {

using platform::AccessDirection;
using platform::AccessKind;
using platform::AccessRecord;

constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t GiB = 1ull << 30;
constexpr uint32_t Cr0Cd = 1u << 30, Cr0Nw = 1u << 29, Cr4Pge = 1u << 7;

// What the processor was made to do: every write, WBINVD, CLI/STI and EFLAGS read, and the
// control-register reads; MSR reads and CPUID are left out.
struct Effect {
  AccessKind kind;
  AccessDirection direction;
  uint64_t address;
  uint64_t value;
  bool operator==(const Effect&) const = default;
};

std::vector<Effect> Effects(const platform::Machine& machine) {
  std::vector<Effect> effects;
  for (const AccessRecord& r : machine.Log().Entries()) {
    if (r.kind == AccessKind::Cpuid || (r.kind == AccessKind::Msr && r.direction == AccessDirection::Read)) continue;
    effects.push_back({r.kind, r.direction, r.address, r.value});
  }
  return effects;
}

std::string Describe(const platform::Machine& machine) {
  std::string text;
  for (const AccessRecord& r : machine.Log().Entries()) text += platform::FormatAccess(r) + "\n";
  return text;
}

bool IsMtrrMsr(uint64_t index) { return index == 0x2FF || (index >= 0x200 && index < 0x270); }

// Replays the log and checks that each MTRR write falls inside the window that the update rules
// require; returns the first offence.
std::string CheckWindow(const platform::Machine& machine, uint32_t cr0, uint32_t cr4, bool interrupts) {
  bool mtrrsEnabled = true;
  bool flushedSinceCd = false;
  for (const AccessRecord& r : machine.Log().Entries()) {
    if (r.kind == AccessKind::InterruptFlag && r.direction == AccessDirection::Write) interrupts = r.value != 0;
    if (r.kind == AccessKind::Cache) flushedSinceCd = (cr0 & Cr0Cd) != 0;
    if (r.kind == AccessKind::ControlRegister && r.direction == AccessDirection::Write) {
      if (r.address == 0) {
        if ((r.value & Cr0Cd) && !(cr0 & Cr0Cd)) flushedSinceCd = false;
        cr0 = static_cast<uint32_t>(r.value);
      }
      if (r.address == 4) cr4 = static_cast<uint32_t>(r.value);
    }
    if (r.kind != AccessKind::Msr || r.direction != AccessDirection::Write || !IsMtrrMsr(r.address)) continue;
    const std::string at = platform::FormatAccess(r);
    if (interrupts) return "interrupts on at " + at;
    if (!(cr0 & Cr0Cd) || (cr0 & Cr0Nw)) return "caching not disabled at " + at;
    if (!flushedSinceCd) return "caches not flushed before " + at;
    if (cr4 & Cr4Pge) return "global pages on at " + at;
    if (r.address == 0x2FF) {
      mtrrsEnabled = (r.value & 0x800) != 0;
    } else if (mtrrsEnabled) {
      return "MTRRs enabled at " + at;
    }
  }
  return {};
}

struct ProcessorStart {
  uint32_t cr0 = 0x00000033;
  uint32_t cr3 = 0x00100000;
  uint32_t cr4 = Cr4Pge | (1u << 5);
  bool interrupts = true;
};

void Prepare(platform::Machine& machine, const ProcessorStart& start) {
  machine.Processor().cr0 = start.cr0;
  machine.Processor().cr3 = start.cr3;
  machine.Processor().cr4 = start.cr4;
  machine.SetInterruptsEnabled(start.interrupts);
  machine.SetMsr(0x2FF, 0xC06);
  machine.Log().Clear();
}

EFI_STATUS ApplyDirect(uint64_t base, uint64_t length, CacheType type) {
  uint64_t scratch[CacheRequestScratchSize / 8];
  UINTN size = sizeof(scratch);
  const CacheRange request{base, length, type};
  return ApplyCacheRanges(nullptr, scratch, &size, &request, 1);
}

TEST(DirectRequest, WritesTheRegistersInsideOneUpdateWindowInOrder) {
  MtrrMachine m;
  const ProcessorStart start;
  Prepare(m.machine(), start);
  ASSERT_EQ(ApplyDirect(0x80000000, 2 * GiB, CacheUncacheable), EFI_SUCCESS);

  using K = AccessKind;
  constexpr auto R = AccessDirection::Read;
  constexpr auto W = AccessDirection::Write;
  const std::vector<Effect> expected = {
      {K::InterruptFlag, R, 0, 0x202},
      {K::InterruptFlag, W, 0, 0},  // CLI
      {K::ControlRegister, R, 0, start.cr0},
      {K::ControlRegister, W, 0, start.cr0 | Cr0Cd},
      {K::Cache, W, 0, 0},  // WBINVD
      {K::ControlRegister, R, 4, start.cr4},
      {K::ControlRegister, W, 4, start.cr4 & ~Cr4Pge},
      {K::ControlRegister, R, 3, start.cr3},
      {K::ControlRegister, W, 3, start.cr3},
      {K::Msr, W, 0x2FF, 0x406},
      {K::Msr, W, 0x200, 0x80000000},
      {K::Msr, W, 0x201, 0x7F80000800},
      {K::Msr, W, 0x2FF, 0xC06},
      {K::ControlRegister, R, 3, start.cr3},
      {K::ControlRegister, W, 3, start.cr3},
      {K::Cache, W, 0, 0},
      {K::ControlRegister, R, 0, start.cr0 | Cr0Cd},
      {K::ControlRegister, W, 0, start.cr0},
      {K::ControlRegister, W, 4, start.cr4},
      {K::InterruptFlag, W, 0, 1},  // STI
  };
  EXPECT_EQ(Effects(m.machine()), expected) << Describe(m.machine());
}

struct WindowCase {
  const char* name;
  ProcessorStart start;
  std::vector<CacheRange> requests;
  size_t mtrrWrites;  // fixed, pair and default-type writes
  friend void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }
};

class DirectRequestWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(DirectRequestWindow, KeepsEveryWriteInsideTheWindowAndRestoresTheProcessor) {
  const WindowCase& c = GetParam();
  MtrrMachine m;
  Prepare(m.machine(), c.start);
  for (const CacheRange& r : c.requests) ASSERT_EQ(ApplyDirect(r.Base, r.Length, r.Type), EFI_SUCCESS);

  EXPECT_EQ(CheckWindow(m.machine(), c.start.cr0, c.start.cr4, c.start.interrupts), "") << Describe(m.machine());
  size_t writes = 0;
  for (const Effect& e : Effects(m.machine())) writes += e.kind == AccessKind::Msr ? 1 : 0;
  EXPECT_EQ(writes, c.mtrrWrites) << Describe(m.machine());
  EXPECT_EQ(m.machine().Processor().cr0, c.start.cr0 & ~(Cr0Cd | Cr0Nw));
  EXPECT_EQ(m.machine().Processor().cr4, c.start.cr4);
  EXPECT_EQ(m.machine().InterruptsEnabled(), c.start.interrupts);
  EXPECT_EQ(m.Msr(0x2FF), 0xC06u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DirectRequestWindow,
    ::testing::Values(
        // Fixed registers are read, modified and written: two registers, and the two writes of
        // 0x2FF that open and close the window.
        WindowCase{"FixedOnly", {}, {{0, 0xA0000, CacheWriteBack}}, 4},
        WindowCase{"FixedAndVariable", {}, {{0xF0000, 0x20000, CacheWriteProtected}}, 6},
        // Interrupts that were off stay off; a cache already in no-fill mode with NW set comes
        // back with both clear.
        WindowCase{"InterruptsOffAndCachingOff",
                   {Cr0Cd | Cr0Nw | 0x33, 0x2000, 0, false},
                   {{0x80000000, 2 * GiB, CacheUncacheable}},
                   4},
        WindowCase{"TwoRequestsTwoWindows",
                   {},
                   {{0x80000000, 2 * GiB, CacheUncacheable}, {0x7C000000, 64 * MiB, CacheUncacheable}},
                   8}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// The direct form starts from the pairs in the processor: those stay, the new block takes a free
// pair, and a request already in force writes nothing and opens no window.
TEST(DirectRequest, StartsFromTheProcessorsPairsAndSkipsNoChange) {
  MtrrMachine m;
  m.machine().SetMsr(0x200, 0x80000000);
  m.machine().SetMsr(0x201, 0x7F80000800);
  Prepare(m.machine(), {});

  ASSERT_EQ(ApplyDirect(0xC0000000, 16 * MiB, CacheUncacheable), EFI_SUCCESS);
  EXPECT_TRUE(Effects(m.machine()).empty()) << Describe(m.machine());

  ASSERT_EQ(ApplyDirect(0x7C000000, 64 * MiB, CacheUncacheable), EFI_SUCCESS);
  EXPECT_EQ(m.Msr(0x200), 0x80000000u);
  EXPECT_EQ(m.Msr(0x201), 0x7F80000800u);
  EXPECT_EQ(m.Msr(0x202), 0x7C000000u);
  EXPECT_EQ(m.Msr(0x203), 0x7FFC000800u);
  platform::AccessFilter pairZero;
  pairZero.kind = AccessKind::Msr;
  pairZero.direction = AccessDirection::Write;
  pairZero.address = 0x200;
  EXPECT_EQ(m.machine().Log().Count(pairZero), 0u) << "an unchanged pair was rewritten";
}

TEST(DirectRequest, FailureWritesNothing) {
  MtrrMachine m({39, 2});
  Prepare(m.machine(), {});
  ASSERT_EQ(ApplyDirect(0x80000000, 2 * GiB, CacheUncacheable), EFI_SUCCESS);
  ASSERT_EQ(ApplyDirect(0x7C000000, 64 * MiB, CacheUncacheable), EFI_SUCCESS);
  m.machine().Log().Clear();
  EXPECT_EQ(ApplyDirect(0x7B800000, 8 * MiB, CacheUncacheable), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(ApplyDirect(0xC0800, 0x800, CacheWriteProtected), EFI_UNSUPPORTED);
  EXPECT_TRUE(Effects(m.machine()).empty()) << Describe(m.machine());
}

struct CopyCase {
  const char* name;
  uint32_t vcnt;
  uint32_t pairsWritten;
  friend void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }
};

class ImageCopy : public ::testing::TestWithParam<CopyCase> {};

// The end-of-PEI copy of an image: fixed registers in table order, then one pair per reported
// variable MTRR, never past the 32 the image holds.
TEST_P(ImageCopy, WritesFixedThenThePairsTheProcessorHas) {
  MtrrMachine m({39, GetParam().vcnt});
  MtrrImage image;
  std::memset(&image, 0, sizeof(image));
  for (UINTN i = 0; i < FixedMtrrCount; ++i) image.Fixed[i] = 0x0101010101010100ull + i;
  for (UINTN i = 0; i < MaxVariableMtrrs; ++i) image.Variable[i] = {0x1000u * (i + 1), 0x7FFFFFF800ull - i};
  m.machine().Log().Clear();

  WriteFixedMtrrs(&image);
  WriteVariableMtrrs(image.Variable);

  std::vector<Effect> expected;
  for (UINTN i = 0; i < FixedMtrrCount; ++i) {
    expected.push_back({AccessKind::Msr, AccessDirection::Write, FixedMtrrTable[i].Msr, image.Fixed[i]});
  }
  for (UINTN i = 0; i < GetParam().pairsWritten; ++i) {
    expected.push_back({AccessKind::Msr, AccessDirection::Write, 0x200 + 2 * i, image.Variable[i].Base});
    expected.push_back({AccessKind::Msr, AccessDirection::Write, 0x201 + 2 * i, image.Variable[i].Mask});
  }
  EXPECT_EQ(Effects(m.machine()), expected) << Describe(m.machine());
}

INSTANTIATE_TEST_SUITE_P(Vcnt, ImageCopy,
                         ::testing::Values(CopyCase{"Ten", 10, 10}, CopyCase{"ThirtyTwo", 32, 32},
                                           CopyCase{"FortyTakenAs32", 40, 32}, CopyCase{"AllOnes", 255, 32}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mtrr_check
