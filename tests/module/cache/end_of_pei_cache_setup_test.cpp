#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bounded_run.h"
#include "end_of_pei_platform.h"
#include "module/cache/end_of_pei_cache_setup.h"
#include "module/pi/guids.h"
#include "module/policy/config_block.h"
#include "platform/board/default_board.h"
#include "platform/firmware/smram_descriptors.h"

namespace {

using end_of_pei_test::EndOfPeiPlatform;
using end_of_pei_test::MtrrBlock;
using end_of_pei_test::ReservedRange;
using Descriptor = platform::BoardDescription::SmramDescriptor;

constexpr uint64_t MiB = 0x100000;
constexpr uint32_t UC = 0;

// The three blocks that carve [0x7B800000, 4 GiB) out, sorted by base.
const std::vector<MtrrBlock> DefaultSmramBlocks = {
    {0x7B800000, 8 * MiB, UC}, {0x7C000000, 64 * MiB, UC}, {0x80000000, 0x80000000, UC}};

// Fixed MTRRs of the legacy first megabyte: WB up to 0xA0000, UC video, WP shadow.
const std::vector<uint64_t> LegacyFixedMtrrs = {0x0606060606060606, 0x0606060606060606, 0, 0x0505050505050505,
                                                 0x0505050505050505, 0x0505050505050505, 0x0505050505050505,
                                                 0x0505050505050505, 0x0505050505050505, 0x0505050505050505,
                                                 0x0505050505050505};
constexpr uint32_t FixedMsrs[] = {0x250, 0x258, 0x259, 0x268, 0x269, 0x26A, 0x26B, 0x26C, 0x26D, 0x26E, 0x26F};

std::vector<uint64_t> FixedMtrrs(const platform::Machine& machine) {
  std::vector<uint64_t> values;
  for (uint32_t msr : FixedMsrs) values.push_back(machine.Msr(msr).value_or(0xBAD));
  return values;
}

platform::BoardDescription BoardWithSmram(std::vector<Descriptor> descriptors) {
  platform::BoardDescription board = platform::DefaultBoard();
  board.smram.descriptors = std::move(descriptors);
  return board;
}

ReservedRange Reserved(uint64_t start, uint64_t length) { return {start, length, 5, 0x403}; }

EFI_STATUS RunSetup(EndOfPeiPlatform& platform) {
  return platform.Run([] { return EndOfPeiCacheSetup(); });
}

// ---- SMRAM -> uncacheable blocks and the reserved piece ----

struct SmramCase {
  const char* name;
  std::vector<Descriptor> descriptors;
  bool published;
  std::vector<MtrrBlock> blocks;
  std::vector<ReservedRange> reserved;
  bool firstMegabyteUncacheable;
};

TEST(EndOfPeiCacheSetup, SmramGivesItsUncacheableBlocksAndReservedPiece) {
  const SmramCase cases[] = {
      {"default board: 8 MiB at 0x7B000000, no rounding",
       {{0x7B000000, 0x7B000000, 0x1000, 0x1A}, {0x7B001000, 0x7B001000, 0x7FF000, 0x0A}},
       true, DefaultSmramBlocks, {}, false},
      {"end at 0x7BA00000: the 2 MiB below joins the 4 MiB bit and is reported reserved",
       {{0x7B000000, 0x7B000000, 0xA00000, 0x0A}}, true, DefaultSmramBlocks, {Reserved(0x7B800000, 2 * MiB)}, false},
      {"lowest set bit 64 MiB: no rounding even with the next bit set",
       {{0x73000000, 0x73000000, 16 * MiB, 0x0A}}, true,
       {{0x74000000, 64 * MiB, UC}, {0x78000000, 128 * MiB, UC}, {0x80000000, 0x80000000, UC}}, {}, false},
      {"lowest set bit exactly 32 MiB: rounded",
       {{0x79000000, 0x79000000, 16 * MiB, 0x0A}}, true,
       {{0x78000000, 128 * MiB, UC}, {0x80000000, 0x80000000, UC}}, {Reserved(0x78000000, 32 * MiB)}, false},
      {"legacy window and a region starting exactly at 1 MiB are not counted",
       {{0xA0000, 0xA0000, 0x20000, 0x0A}, {0x100000, 0x100000, MiB, 0x0A}, {0x7B000000, 0x7B000000, 8 * MiB, 0x0A}},
       true, DefaultSmramBlocks, {}, false},
      {"several regions: sizes add up and the lowest processor start counts, not the physical one",
       {{0x7B400000, 0x7B400000, 4 * MiB, 0x0A}, {0x10000000, 0x7B000000, 4 * MiB, 0x0A}}, true, DefaultSmramBlocks,
       {}, false},
      {"no SMRAM descriptor HOB: the whole first 4 GiB is uncacheable", {}, false, {{0, 0x100000000, UC}}, {}, true},
      {"a HOB without descriptors works as none", {}, true, {{0, 0x100000000, UC}}, {}, true},
      {"SMRAM reaching 4 GiB leaves nothing to lay", {{0xFF000000, 0xFF000000, 16 * MiB, 0x0A}}, true, {}, {}, false},
      // Taken as a difference, the area above SMRAM would wrap to nearly 2^64 bytes, and its blocks,
      // laid from 4 GiB down, would wrap round into memory above 4 GiB.
      {"SMRAM reaching past 4 GiB leaves nothing to lay", {{0xFF000000, 0xFF000000, 32 * MiB, 0x0A}}, true, {}, {},
       false},
      {"SMRAM above 4 GiB leaves nothing to lay", {{0x200000000, 0x200000000, 8 * MiB, 0x0A}}, true, {}, {}, false},
      {"sizes adding up past 2^64 do not wrap to a small total",
       {{0x7B000000, 0x7B000000, 1ull << 63, 0x0A}, {0x7B800000, 0x7B800000, 1ull << 63, 0x0A},
        {0x7C000000, 0x7C000000, 8 * MiB, 0x0A}},
       true, {}, {}, false},
  };
  for (const SmramCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::BoardDescription board = BoardWithSmram(c.descriptors);
    if (!c.published) board.absent.insert("SmramDescriptorHob");
    EndOfPeiPlatform platform(board);

    EXPECT_EQ(RunSetup(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.VariableMtrrs(), c.blocks);
    EXPECT_EQ(platform.ReservedHobs(), c.reserved);
    EXPECT_EQ(FixedMtrrs(platform.Machine()),
              c.firstMegabyteUncacheable ? std::vector<uint64_t>(11, 0) : LegacyFixedMtrrs);
    EXPECT_EQ(platform.Machine().Msr(0x2FF), 0xC06u);
  }
}

// Lays an SMRAM HOB by hand, followed directly by a HOB whose first 32 bytes read as a descriptor
// (physical start 0x300004, processor start 0x10000000, 1 MiB) if the walk ran past the length.
void AddSmramHobFollowedByBait(platform::PeiCore& core, uint32_t claimedCount, std::vector<uint8_t> data) {
  if (data.size() >= sizeof(claimedCount)) std::memcpy(data.data(), &claimedCount, sizeof(claimedCount));
  ASSERT_NE(core.AddGuidHob(SmramDescriptorHobGuid, data), nullptr);
  const EFI_GUID bait{0x10000000, 0, 0, {0x00, 0x00, 0x10, 0, 0, 0, 0, 0}};
  ASSERT_NE(core.AddGuidHob(bait, std::vector<uint8_t>(0x30 - sizeof(EFI_HOB_GUID_TYPE), 0)), nullptr);
}

TEST(EndOfPeiCacheSetup, ACountBeyondTheHobLengthIsReadOnlyAsFarAsTheLength) {
  platform::BoardDescription board = platform::DefaultBoard();
  board.absent.insert("SmramDescriptorHob");

  {
    SCOPED_TRACE("two descriptors held, five claimed");
    EndOfPeiPlatform platform(board);
    AddSmramHobFollowedByBait(platform.Core(), 5, platform::SmramDescriptorHobData(platform::DefaultBoard().smram));
    EXPECT_EQ(RunSetup(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.VariableMtrrs(), DefaultSmramBlocks);
  }
  {
    SCOPED_TRACE("a HOB too short for its own count");
    EndOfPeiPlatform platform(board);
    // Two data bytes: the count field would run into the bait's header.
    AddSmramHobFollowedByBait(platform.Core(), 0, std::vector<uint8_t>{0x05, 0x00});
    EXPECT_EQ(RunSetup(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.VariableMtrrs(), (std::vector<MtrrBlock>{{0, 0x100000000, UC}}));
  }
}

// ---- Writing the map ----

TEST(EndOfPeiCacheSetup, WritesTheWholeImageInsideOneUpdateWindow) {
  EndOfPeiPlatform platform(platform::DefaultBoard());
  platform.Machine().SetInterruptsEnabled(true);
  platform.Machine().Log().Clear();
  ASSERT_EQ(RunSetup(platform), EFI_SUCCESS);

  std::vector<std::pair<uint32_t, uint64_t>> writes;
  bool cachingDisabled = false;
  bool interruptsOff = false;
  for (const platform::AccessRecord& access : platform.Machine().Log().Entries()) {
    if (access.kind == platform::AccessKind::ControlRegister && access.direction == platform::AccessDirection::Write &&
        access.address == 0)
      cachingDisabled = (access.value & (1u << 30)) != 0;
    if (access.kind == platform::AccessKind::InterruptFlag && access.direction == platform::AccessDirection::Write)
      interruptsOff = access.value == 0;
    if (access.kind != platform::AccessKind::Msr || access.direction != platform::AccessDirection::Write) continue;
    EXPECT_TRUE(cachingDisabled) << "MSR 0x" << std::hex << access.address << " written with caching on";
    EXPECT_TRUE(interruptsOff) << "MSR 0x" << std::hex << access.address << " written with interrupts on";
    writes.emplace_back(static_cast<uint32_t>(access.address), access.value);
  }

  // MTRRs off first, then the eleven fixed ranges in table order, all ten pairs, and the
  // default type with both enables last.
  std::vector<std::pair<uint32_t, uint64_t>> expected = {{0x2FF, 0}};
  for (size_t i = 0; i < 11; ++i) expected.emplace_back(FixedMsrs[i], LegacyFixedMtrrs[i]);
  const std::pair<uint64_t, uint64_t> pairs[10] = {{0x80000000, 0x7F80000800}, {0x7C000000, 0x7FFC000800},
                                                   {0x7B800000, 0x7FFF800800}};
  for (uint32_t i = 0; i < 10; ++i) {
    expected.emplace_back(0x200 + 2 * i, pairs[i].first);
    expected.emplace_back(0x201 + 2 * i, pairs[i].second);
  }
  expected.emplace_back(0x2FF, 0xC06);
  EXPECT_EQ(writes, expected);
  EXPECT_FALSE(cachingDisabled);
  EXPECT_TRUE(platform.Machine().InterruptsEnabled());
}

TEST(EndOfPeiCacheSetup, OnS3ResumeTouchesNothing) {
  // SMRAM that would otherwise publish a reserved piece.
  platform::BoardDescription board = BoardWithSmram({{0x7B000000, 0x7B000000, 0xA00000, 0x0A}});
  board.bootMode = 0x11;
  EndOfPeiPlatform platform(board);
  platform.Machine().Log().Clear();

  EXPECT_EQ(RunSetup(platform), EFI_SUCCESS);
  platform::AccessFilter processor;
  for (auto kind : {platform::AccessKind::Msr, platform::AccessKind::Cpuid, platform::AccessKind::ControlRegister}) {
    processor.kind = kind;
    EXPECT_EQ(platform.Machine().Log().Count(processor), 0u);
  }
  EXPECT_TRUE(platform.Core().Records().hobs.empty());
}

TEST(EndOfPeiCacheSetup, WithoutMtrrSupportNothingIsWrittenAndUnsupportedComesBack) {
  struct Case {
    const char* name;
    uint32_t msr;
    uint64_t capability;
    bool mtrrFeature;
  } cases[] = {
      {"CPUID without the MTRR feature", 0xFE, 0x50A, false},
      {"no fixed-range support", 0xFE, 0x40A, true},
      {"no variable MTRRs", 0xFE, 0x500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::BoardDescription board = BoardWithSmram({{0x7B000000, 0x7B000000, 0xA00000, 0x0A}});
    board.msrs[c.msr] = c.capability;
    if (!c.mtrrFeature) board.cpuid[1].edx &= ~(1u << 12);
    EndOfPeiPlatform platform(board);
    platform.Machine().Log().Clear();

    EXPECT_EQ(RunSetup(platform), EFI_UNSUPPORTED);
    EXPECT_EQ(platform.MsrWriteCount(), 0u);
    // The rounding does not depend on the registers: the piece below SMRAM is still reserved.
    EXPECT_EQ(platform.ReservedHobs(), (std::vector<ReservedRange>{Reserved(0x7B800000, 2 * MiB)}));
  }
}

// ---- The trace-hub buffer ----

struct TraceBufferPolicy {
  uint8_t debugEnable;  // byte 0x1C of DebugEnableBlock, upper nibble included
  uint8_t hub0[3];      // mode, size A, size B
  uint8_t hub1[3];
  uint32_t base;        // SiOptionBlock dword 0x2C
};

void Apply(EndOfPeiPlatform& platform, const TraceBufferPolicy& s) {
  platform.Block(DebugEnableBlockGuid)[0x1C] = s.debugEnable;
  std::memcpy(platform.Block(TraceHub0BlockGuid) + 0x1C, s.hub0, 3);
  std::memcpy(platform.Block(TraceHub1BlockGuid) + 0x1C, s.hub1, 3);
  std::memcpy(platform.Block(SiOptionBlockGuid) + 0x2C, &s.base, 4);
}

TEST(EndOfPeiCacheSetup, TheTraceHubBufferIsMadeUncacheable) {
  struct Case {
    const char* name;
    TraceBufferPolicy settings;
    std::vector<MtrrBlock> extra;
    EFI_STATUS status;
  } cases[] = {
      {"debug off in the low nibble, whatever the upper one holds", {0x90, {1, 1, 0}, {0, 0, 0}, 0x50000000}, {},
       EFI_SUCCESS},
      {"1 MiB for hub 0", {0x91, {1, 1, 0}, {0, 0, 0}, 0x50000000}, {{0x50000000, MiB, UC}}, EFI_SUCCESS},
      {"72 MiB rounded to 128 MiB", {0x01, {1, 3, 2}, {0, 0, 0}, 0x48000000}, {{0x48000000, 128 * MiB, UC}},
       EFI_SUCCESS},
      {"both hubs: 1 MiB + 8 MiB rounded to 16 MiB", {0x0F, {1, 1, 0}, {1, 2, 0}, 0x51000000},
       {{0x51000000, 16 * MiB, UC}}, EFI_SUCCESS},
      // The request fails, and its status is the one that counts.
      {"a base the registers cannot express", {0x01, {1, 1, 0}, {0, 0, 0}, 0x50000800}, {}, EFI_UNSUPPORTED},
      // Base 0: the policy update could not reserve the buffer. A range there would make the first
      // megabyte uncacheable and, at 64 MiB, the memory above it too.
      {"no buffer reserved, 64 MiB asked for", {0x01, {1, 3, 0}, {0, 0, 0}, 0}, {}, EFI_SUCCESS},
      {"no buffer reserved, 1 MiB asked for", {0x01, {1, 1, 0}, {0, 0, 0}, 0}, {}, EFI_SUCCESS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EndOfPeiPlatform platform(platform::DefaultBoard());
    Apply(platform, c.settings);

    EXPECT_EQ(RunSetup(platform), c.status);
    std::vector<MtrrBlock> expected = DefaultSmramBlocks;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(platform.VariableMtrrs(), expected);
    EXPECT_EQ(FixedMtrrs(platform.Machine()), LegacyFixedMtrrs);
  }
}

TEST(EndOfPeiCacheSetup, AMissingPolicyPpiOrBlockMeansNoTraceHubRange) {
  const TraceBufferPolicy wantsBuffer{0x01, {1, 1, 0}, {0, 0, 0}, 0x50000000};
  struct Case {
    const char* name;
    const char* absentPpi;
    const EFI_GUID* hiddenBlock;
  } cases[] = {
      {"no pre-memory policy", "PreMemPolicyPpi", nullptr},
      {"no post-memory policy", "PostMemPolicyPpi", nullptr},
      {"no DebugEnableBlock", nullptr, &DebugEnableBlockGuid},
      {"no TraceHub0Block", nullptr, &TraceHub0BlockGuid},
      {"no TraceHub1Block", nullptr, &TraceHub1BlockGuid},
      {"no SiOptionBlock", nullptr, &SiOptionBlockGuid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::BoardDescription board = platform::DefaultBoard();
    if (c.absentPpi != nullptr) board.absent.insert(c.absentPpi);
    EndOfPeiPlatform platform(board);
    Apply(platform, wantsBuffer);
    // A block the lookup cannot find: its GUID no longer matches.
    if (c.hiddenBlock != nullptr) platform.Block(*c.hiddenBlock)[8] ^= 0xFF;
    platform.Machine().Log().Clear();

    EXPECT_EQ(RunSetup(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.VariableMtrrs(), DefaultSmramBlocks);
    // Not even sized: the size rule would ask the ME and the hubs.
    platform::AccessFilter ecam;
    ecam.kind = platform::AccessKind::Memory;
    for (const auto& access : platform.Machine().Log().Matching(ecam))
      EXPECT_FALSE(access.address >= 0xC0000000 && access.address < 0xD0000000) << std::hex << access.address;
  }
}

// ---- The physical address width ----

// A processor reporting more address bits than the architecture has gets the map of a 52-bit one.
// At 63 bits the calculation's walk up to the top of the space once wrapped to 0 and never ended,
// so the set-up runs under a hang limit.
TEST(EndOfPeiCacheSetup, AWidthAboveTheArchitecturalLimitIsTakenAs52) {
  struct Outcome {
    EFI_STATUS status = EFI_NOT_READY;
    std::vector<MtrrBlock> blocks;
    uint64_t firstMask = 0;
  };
  for (const uint32_t reported : {53u, 63u, 64u, 255u}) {
    SCOPED_TRACE(reported);
    auto outcome = std::make_shared<Outcome>();
    const bool finished = mtrr_check::FinishesWithinHangLimit([reported, outcome] {
      platform::BoardDescription board = platform::DefaultBoard();
      board.cpuid[0x80000008].eax = (board.cpuid[0x80000008].eax & ~0xFFu) | reported;
      EndOfPeiPlatform platform(board);
      outcome->status = RunSetup(platform);
      outcome->blocks = platform.VariableMtrrs();
      outcome->firstMask = platform.Machine().Msr(0x201).value_or(0);
    });
    ASSERT_TRUE(finished) << "the set-up did not end";
    EXPECT_EQ(outcome->status, EFI_SUCCESS);
    EXPECT_EQ(outcome->blocks, DefaultSmramBlocks);
    // [0x80000000, 4 GiB): the mask covers address bits 51:12.
    EXPECT_EQ(outcome->firstMask, 0xFFFFF80000800u);
  }
}

// ---- Status ----

TEST(EndOfPeiCacheSetup, ReturnsTheStatusOfTheLastRequestThatCounts) {
  struct Case {
    const char* name;
    uint32_t vcnt;
    bool traceBuffer;
    uint32_t traceBase;
    std::vector<MtrrBlock> blocks;
    EFI_STATUS status;
  } cases[] = {
      // The third block needs a third pair; the image keeps the two it has, and they are written.
      {"SMRAM blocks beyond the pairs", 2, false, 0,
       {{0x7C000000, 64 * MiB, UC}, {0x80000000, 0x80000000, UC}}, EFI_OUT_OF_RESOURCES},
      {"the trace buffer beyond the pairs", 3, true, 0x50000000, DefaultSmramBlocks, EFI_OUT_OF_RESOURCES},
      // Inside an uncacheable block already: no pair needed, and its success is what counts.
      {"a trace buffer that changes nothing after a failed block", 2, true, 0x90000000,
       {{0x7C000000, 64 * MiB, UC}, {0x80000000, 0x80000000, UC}}, EFI_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::BoardDescription board = platform::DefaultBoard();
    board.msrs[0xFE] = 0x500 | c.vcnt;
    EndOfPeiPlatform platform(board);
    if (c.traceBuffer) Apply(platform, {0x01, {1, 1, 0}, {0, 0, 0}, c.traceBase});

    EXPECT_EQ(RunSetup(platform), c.status);
    EXPECT_EQ(platform.VariableMtrrs(), c.blocks);
    EXPECT_EQ(platform.Machine().Msr(0x2FF), 0xC06u);
  }
}

}  // namespace
