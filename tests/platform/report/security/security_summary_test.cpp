// The security items' rules on hand-built reports and observations: the faults a sound module
// never makes in a boot (a write past an allocation, a walk past a volume, a BLT buffer that is not
// its pixels) planted here, in what the checks read.
#include <gtest/gtest.h>

#include "platform/report/security/security_summary.h"

namespace platform {
namespace {

std::string Deciding(const SecurityItemReport& item, const std::string& name) {
  for (const auto& value : item.deciding)
    if (value.name == name) return value.value;
  return "(not named)";
}

TEST(SecurityAllocations, AChangedRedZoneIsOpenNamingTheAllocation) {
  SecurityObservations observations;
  observations.guarded = true;
  observations.allocations = {{MemoryArena::AllocationKind::Pool, 0x42000010, 13}};
  EXPECT_EQ(EvaluateAllocationGuards(observations).verdict, SecurityVerdict::Holds);

  observations.guardBreaches = {{MemoryArena::AllocationKind::Pool, 0x42000010, 13, 13, 2}};
  const SecurityItemReport item = EvaluateAllocationGuards(observations);
  EXPECT_EQ(item.verdict, SecurityVerdict::Open);
  EXPECT_EQ(Deciding(item, "pool 0x42000010 of 0xD bytes"), "2 red-zone byte(s) changed, the first at +0xD");

  // Without red zones there is nothing to see, which is not a finding.
  observations.guarded = false;
  observations.guardBreaches.clear();
  EXPECT_EQ(EvaluateAllocationGuards(observations).verdict, SecurityVerdict::Holds);
}

TEST(SecurityFlashReads, ReadsOutsideEveryVolumeAreOpenButTheLookForAMissingMicrocodeVolume) {
  struct Case {
    const char* what;
    uint64_t count;
    std::vector<FlashOutsideRead> kept;
    SecurityVerdict verdict;
  };
  const Case cases[] = {
      {"none", 0, {}, SecurityVerdict::Holds},
      {"the volume header's signature", 1, {{0xFFCD0028, 4}}, SecurityVerdict::Holds},
      {"the first header dword", 1, {{0xFFCD0000, 4}}, SecurityVerdict::Holds},
      {"past the header", 1, {{0xFFCD0048, 4}}, SecurityVerdict::Open},
      {"straddling the header's end", 1, {{0xFFCD0046, 4}}, SecurityVerdict::Open},
      {"behind another volume", 1, {{0xFFD10000, 1}}, SecurityVerdict::Open},
      {"a probe and reads the window did not keep", 20, {{0xFFCD0028, 4}}, SecurityVerdict::Open},
  };
  for (const Case& c : cases) {
    SecurityObservations observations;
    observations.flashObserved = true;
    observations.flashOutsideReads = c.count;
    observations.firstFlashOutsideReads = c.kept;
    EXPECT_EQ(EvaluateFlashReads(observations).verdict, c.verdict) << c.what;
  }
}

TEST(SecurityLogo, TheBltBufferMustBeItsPixelsInsideOneAllocation) {
  struct Case {
    const char* what;
    uint32_t blt, bltSize, width, height;
    SecurityVerdict verdict;
  };
  const Case cases[] = {
      {"its pixels in its pool buffer", 0x42001000, 0x6000, 96, 64, SecurityVerdict::Holds},
      {"a size that is not width x height pixels", 0x42001000, 0x5000, 96, 64, SecurityVerdict::Open},
      {"running past its buffer", 0x42001100, 0x6000, 96, 64, SecurityVerdict::Open},
      {"in no allocation", 0x50000000, 0x6000, 96, 64, SecurityVerdict::Open},
      // 0x10000 x 0x10000 pixels would wrap a 32-bit size to 0.
      {"a size that wraps", 0x42001000, 0, 0x10000, 0x10000, SecurityVerdict::Open},
  };
  SecurityObservations observations;
  observations.allocations = {{MemoryArena::AllocationKind::Pool, 0x42001000, 0x6000}};
  for (const Case& c : cases) {
    BootReport report;
    report.logo = LogoReport{};
    report.logo->conversion = LogoConversion::Converted;
    report.logo->blt = c.blt;
    report.logo->bltSize = c.bltSize;
    report.logo->width = c.width;
    report.logo->height = c.height;
    EXPECT_EQ(EvaluateLogoBounds(report, observations).verdict, c.verdict) << c.what;
  }
  BootReport refused;
  refused.logo = LogoReport{};
  refused.logo->conversion = LogoConversion::DepthRefused;
  EXPECT_EQ(EvaluateLogoBounds(refused, observations).verdict, SecurityVerdict::Holds);
}

TEST(SecurityGpio, AnUnlockedPadNamesTheUnlockHobEntryThatAskedForIt) {
  SecurityObservations observations;
  observations.gpioPresent = true;
  observations.unlockedPads = {{2, 3, 0x07020003, true, false}, {2, 40, 0x07020028, false, true}};
  BootReport report;
  report.gpio.unlockHob = std::vector<GpioUnlockEntryReport>{{0, 0, 0, 0}, {2, 0, 1u << 3, 0}};
  const SecurityItemReport item = EvaluateGpioLocks(report, observations);
  EXPECT_EQ(item.verdict, SecurityVerdict::Open);
  EXPECT_EQ(Deciding(item, "pad 0x07020003 (group 2 pad 3)"),
            "config unlocked; unlock HOB entry 1 (group 2 register 0) lists it, config");
  EXPECT_EQ(Deciding(item, "pad 0x07020028 (group 2 pad 40)"), "output unlocked; not in the unlock HOB: the lock did not take");

  observations.unlockedPads.clear();
  EXPECT_EQ(EvaluateGpioLocks(report, observations).verdict, SecurityVerdict::Holds);
}

TEST(SecuritySmram, CacheableSmramNeedsAValidSmrrAndAnUndefinedTypeIsOpen) {
  struct Case {
    const char* what;
    std::optional<uint32_t> type;
    uint64_t capability, smrrMask;
    SecurityVerdict verdict;
  };
  const Case cases[] = {
      {"uncacheable", 0u, 0x50A, 0, SecurityVerdict::Holds},
      {"write-back without SMRR", 6u, 0x50A, 0, SecurityVerdict::Open},
      {"write-protect without SMRR", 5u, 0x50A, 0, SecurityVerdict::Open},
      {"write-back inside a valid SMRR", 6u, 0xD0A, 0xFF800800, SecurityVerdict::Holds},
      {"an SMRR the processor does not have", 6u, 0x50A, 0xFF800800, SecurityVerdict::Open},
      {"an SMRR not marked valid", 6u, 0xD0A, 0xFF800000, SecurityVerdict::Open},
      {"overlapping MTRRs, even inside an SMRR", std::nullopt, 0xD0A, 0xFF800800, SecurityVerdict::Open},
  };
  for (const Case& c : cases) {
    SecurityObservations observations;
    observations.smram = {{0x7B000000, 0x7B000000, 0x800000, 0x0A}};
    observations.cacheMap = {{0, 0x7B000000, 6u}, {0x7B000000, 0x7B800000, c.type}, {0x7B800000, 0x100000000, 0u}};
    observations.mtrrCapability = c.capability;
    observations.smrrBase = 0x7B000006;
    observations.smrrMask = c.smrrMask;
    EXPECT_EQ(EvaluateSmramCache(observations).verdict, c.verdict) << c.what;
  }
}

}  // namespace
}  // namespace platform
