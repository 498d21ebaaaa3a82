// RunPolicyDomain on small domains of the test's own against the silicon code's tables: blocks of
// both tables reach the steps, a required block or its table missing stops before any read, a
// failing code step ends the run, a buffer too small does nothing, context fields come from one
// register read; and the compile-time check of descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/policy/policy_domain.h"
#include "policy_fixture.h"

namespace {

using policy_test::FixtureOptions;
using policy_test::PolicyPlatform;

// What the code steps of the test domains saw.
struct Seen {
  // Names in the order the code steps ran, so one comparison checks both which steps ran and their
  // sequence.
  std::vector<std::string> steps;
  ConfigBlock* preFeature = nullptr;
  ConfigBlock* meOption = nullptr;
  // -1 lies outside the range of a byte, so "no buffer was handed out" stays distinct from a
  // stored 0.
  int setupByte = -1;
  int cpuByte = -1;
  bool meBufferGiven = false;
  uint32_t context0 = 0;
  uint32_t context1 = 0;
};
// Code steps are plain functions that receive only the run, so they report through this pointer. A
// test must point it at a live Seen before running a domain with code steps, because the steps
// dereference it unchecked.
Seen* Observed = nullptr;

// Takes what the run offers and writes nothing to it, so a changed block in these tests comes from
// a row.
EFI_STATUS LookAround(PolicyDomainRun& run) {
  Observed->steps.push_back("look");
  Observed->preFeature = run.Block(PreMemFeatureBlockId);
  Observed->meOption = run.Block(MeOptionBlockId);
  // The variables are tested for null because several domains here read Setup alone and the step
  // is shared by all of them.
  if (const uint8_t* setup = run.Variable(PolicyVariable::Setup)) Observed->setupByte = setup[0x10];
  if (const uint8_t* cpu = run.Variable(PolicyVariable::Cpu)) Observed->cpuByte = cpu[0x10];
  Observed->meBufferGiven = run.Variable(PolicyVariable::Me) != nullptr;
  Observed->context0 = run.Context[0];
  Observed->context1 = run.Context[1];
  return EFI_SUCCESS;
}

// Records itself before failing, so the test can tell a step that failed from one that was not
// reached.
EFI_STATUS FailOutOfResources(PolicyDomainRun&) {
  Observed->steps.push_back("fail");
  return EFI_OUT_OF_RESOURCES;
}

// Status 1 is nonzero but has the high bit clear, which makes it a UEFI warning and not an error.
// A runner that compared with EFI_SUCCESS would stop here.
EFI_STATUS WarnOnly(PolicyDomainRun&) {
  Observed->steps.push_back("warn");
  return EFI_STATUS{1};
}

// A recognisable value for the dword at 0x1C. Rows leave no entry in Seen::steps, so this value in
// the block is the evidence that a rows step ran.
constexpr uint32_t Marker = 0x600DF00D;
constexpr PolicyRow MarkMeOption[] = {{MeOptionBlockId, AtDword(0x1C), Constant(Marker)}};

// ---- Blocks of both tables, variables in their own buffers, context fields ----

constexpr uint32_t TestMsr = 0x1A0;
// Both blocks are optional, and they live in different tables: the first in the pre-memory one,
// the second in the post-memory one.
constexpr PolicyDomainBlock BothTables[] = {Uses(PreMemFeatureBlockId), Uses(MeOptionBlockId)};
// The order matters: the test expects the variable store to be read in this sequence.
constexpr PolicyVariableRead SetupThenCpu[] = {Reads(PolicyVariable::Setup), Reads(PolicyVariable::Cpu)};
// Bits 8-15 and 40-47 of one register, as the CPU domain takes its two platform ratios.
constexpr PolicyContextValue TwoFields[] = {MsrFields(0, TestMsr, 8, 8, 2, 32)};
constexpr PolicyStep LookSteps[] = {CodeStep(LookAround)};
constexpr PolicyDomain LookDomain = {
    .Blocks = BothTables, .Variables = SetupThenCpu, .Context = TwoFields, .Steps = LookSteps};
static_assert(PolicyDomainWellFormed(LookDomain));

TEST(PolicyDomainRunner, StepsSeeBlocksOfBothTablesTheirVariablesAndContext) {
  Seen seen;
  Observed = &seen;
  PolicyPlatform platform;
  // The same offset gets a different value in each variable, so one buffer shared by both would
  // show up as two equal bytes.
  platform.SetByte(PolicyVariable::Setup, 0x10, 0x11);
  platform.SetByte(PolicyVariable::Cpu, 0x10, 0x22);
  // Context 0 takes bits 8-15, which are 0x34. Context 1 starts 32 bits higher, at bit 40, and
  // takes 0xAB. The other bits are zero.
  platform.SetMsr(TestMsr, 0x0000AB0000003400ull);

  // This form takes the domain as a template argument and asks for no storage, unlike the call in
  // the storage test further down.
  EXPECT_EQ(platform.Run([] { return RunPolicyDomain<LookDomain>(); }), EFI_SUCCESS);

  EXPECT_EQ(seen.steps, (std::vector<std::string>{"look"}));
  // The addresses are compared, not the contents: a step must get the block inside the installed
  // table, since writes to a copy would never reach the silicon code.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(seen.preFeature), platform.Silicon().BlockAt(PreMemFeatureBlockGuid));
  EXPECT_EQ(reinterpret_cast<uint8_t*>(seen.meOption), platform.Silicon().BlockAt(MeOptionBlockGuid));
  EXPECT_EQ(seen.setupByte, 0x11) << "each variable has a buffer of its own";
  EXPECT_EQ(seen.cpuByte, 0x22);
  EXPECT_FALSE(seen.meBufferGiven) << "a variable the domain does not read has no buffer";
  EXPECT_EQ(seen.context0, 0x34u);
  EXPECT_EQ(seen.context1, 0xABu);
  EXPECT_EQ(platform.Machine().Log().Count({platform::AccessKind::Msr, platform::AccessDirection::Read, TestMsr, {}}), 1u)
      << "both fields come from one read";
  const auto& reads = platform.Variables().Reads();
  // An ASSERT, because the next lines index into the list and must not run when it is shorter.
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].name, u"Setup");
  EXPECT_EQ(reads[1].name, u"CpuSetup");
  // The Seen object dies with the test, so the pointer is dropped first.
  Observed = nullptr;
}

// ---- A required block in a table that is not installed ----

constexpr PolicyDomainBlock NeedsPreFeature[] = {Uses(MeOptionBlockId), Needs(PreMemFeatureBlockId)};
constexpr PolicyVariableRead SetupOnly[] = {Reads(PolicyVariable::Setup)};
constexpr PolicyStep MarkSteps[] = {RowsStep(MarkMeOption), CodeStep(LookAround)};
// The optional block is listed before the required one, so it can already be found when the
// required lookup fails. The marker row would then reveal a run that wrote before all requirements
// were settled.
constexpr PolicyDomain NeedsPreDomain = {.Blocks = NeedsPreFeature, .Variables = SetupOnly, .Steps = MarkSteps};
static_assert(PolicyDomainWellFormed(NeedsPreDomain));

constexpr PolicyDomainBlock MeOnlyUsed[] = {Uses(MeOptionBlockId)};
constexpr PolicyDomainBlock PreFeatureUsed[] = {Uses(PreMemFeatureBlockId)};

TEST(PolicyDomainRunner, RequiredBlockWithoutItsTableStopsBeforeAnyRead) {
  Seen seen;
  Observed = &seen;
  FixtureOptions options;
  // Only the pre-memory table is taken away. The ME block in the post-memory table can still be
  // found, so the failure comes from the required block alone.
  options.silicon.installPreMemPolicyPpi = false;
  PolicyPlatform platform(options);

  EXPECT_EQ(platform.Run([] { return RunPolicyDomain<NeedsPreDomain>(); }), EFI_NOT_FOUND);

  EXPECT_TRUE(seen.steps.empty());
  // No variable read means that the stop came before the inputs were gathered, not merely before
  // the first step.
  EXPECT_TRUE(platform.Variables().Reads().empty());
  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PostMem).empty()) << "the optional block found is not written either";
  Observed = nullptr;
}

// The same domain on a complete platform, which ties the failure in the previous test to the
// absent table.
TEST(PolicyDomainRunner, RequiredBlockFoundLetsTheStepsRun) {
  Seen seen;
  Observed = &seen;
  PolicyPlatform platform;
  EXPECT_EQ(platform.Run([] { return RunPolicyDomain<NeedsPreDomain>(); }), EFI_SUCCESS);
  EXPECT_EQ(platform.Field(MeOptionBlockGuid, 0x1C, 4), Marker);
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"look"}));
  Observed = nullptr;
}

// ---- A domain that needs the post-memory table without needing a block ----

constexpr PolicyStep MarkAndLook[] = {RowsStep(MarkMeOption), CodeStep(LookAround)};
// Its only block is optional, so nothing but the table flag can stop this domain.
constexpr PolicyDomain NeedsPostDomain = {
    .Blocks = MeOnlyUsed, .NeedsPostMemTable = true, .Variables = SetupOnly, .Steps = MarkAndLook};
static_assert(PolicyDomainWellFormed(NeedsPostDomain));
// Its block is in the pre-memory table, which stays installed in the test, so here too the flag
// alone decides.
constexpr PolicyDomain PreOnlyNeedsPostDomain = {.Blocks = PreFeatureUsed, .NeedsPostMemTable = true, .Steps = LookSteps};

TEST(PolicyDomainRunner, NeededPostTableAbsentStopsBeforeAnyRead) {
  for (const bool missingBlock : {false, true}) {
    SCOPED_TRACE(missingBlock ? "its block hidden too" : "table absent");
    Seen seen;
    Observed = &seen;
    FixtureOptions options;
    options.silicon.installPostMemPolicyPpi = false;
    PolicyPlatform platform(options);
    // Both domains run on one platform, so the empty lists checked below cover the two runs
    // together.
    EXPECT_EQ(platform.Run([] { return RunPolicyDomain<NeedsPostDomain>(); }), EFI_NOT_FOUND);
    EXPECT_EQ(platform.Run([] { return RunPolicyDomain<PreOnlyNeedsPostDomain>(); }), EFI_NOT_FOUND)
        << "needed even when no block of the domain lives there";
    EXPECT_TRUE(seen.steps.empty());
    EXPECT_TRUE(platform.Variables().Reads().empty());
    Observed = nullptr;
  }
}

TEST(PolicyDomainRunner, NeededPostTableThereButBlockMissingStillRuns) {
  Seen seen;
  Observed = &seen;
  PolicyPlatform platform;
  // The table stays installed and only the search for this GUID fails. The flag asks for the
  // table, not for a block in it, so the marker row is skipped and the run goes on to the code
  // step.
  platform.HideBlock(MeOptionBlockGuid);
  EXPECT_EQ(platform.Run([] { return RunPolicyDomain<NeedsPostDomain>(); }), EFI_SUCCESS);
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"look"}));
  EXPECT_EQ(seen.meOption, nullptr);
  ASSERT_EQ(platform.Variables().Reads().size(), 1u);
  Observed = nullptr;
}

// ---- Context values from dynamic settings, probes and code steps ----

uint32_t ProbeAnswer() { return 0xABCD1234; }

// Fills the slot that the domain declares as computed. The context belongs to the run, so rows in
// later steps see the new value while earlier ones saw 0.
EFI_STATUS ComputeContext2(PolicyDomainRun& run) {
  Observed->steps.push_back("compute");
  run.Context[2] = 1;
  return EFI_SUCCESS;
}

constexpr PolicyContextValue OutsideValues[] = {
    Pcd8Value(0, 200), PcdBoolValue(1, 58), ComputedValue(2), QueryValue(3, ProbeAnswer),
};
// The last two rows have opposite conditions on context 2, so each of them writes in exactly one
// of the two passes.
constexpr PolicyRow CopiesContext[] = {
    {PchGeneralBlockId, AtByte(0x1C), Context(0)},
    {PchGeneralBlockId, AtByte(0x1D), Context(1)},
    {PchGeneralBlockId, AtByte(0x1E), Constant(0x77), When(IsEqual(Context(2), 1))},
    {PchGeneralBlockId, AtDword(0x20), Context(3), When(IsEqual(Context(2), 0))},
};
constexpr PolicyDomainBlock GeneralOnly[] = {Uses(PchGeneralBlockId)};
// The same rows stand on both sides of the code step, so a change between the passes can only come
// from the context value it sets.
constexpr PolicyStep ContextSteps[] = {RowsStep(CopiesContext), CodeStep(ComputeContext2), RowsStep(CopiesContext)};
constexpr PolicyDomain ContextDomain = {.Blocks = GeneralOnly, .Context = OutsideValues, .Steps = ContextSteps};
static_assert(PolicyDomainWellFormed(ContextDomain));

TEST(PolicyDomainRunner, ContextFromDynamicSettingsProbesAndCodeSteps) {
  Seen seen;
  Observed = &seen;
  PolicyPlatform platform;
  platform.Pcds().Set(200, 0x1F5);  // Get8 keeps the low byte
  platform.Pcds().Set(58, 1);

  // In memory order the bytes from 0x1C are F5 (low byte of setting 200), 01 (setting 58), 77
  // (second pass only) and the fill 5C, which read as a little-endian dword give 0x5C7701F5.
  EXPECT_EQ(platform.Run([] { return RunPolicyDomain<ContextDomain>(); }), EFI_SUCCESS);

  // The first pass saw the computed value as 0 and stored the probe's answer; the second, after
  // the code step, saw it as 1. Byte 0x1F keeps the fill.
  EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x1C, 4), 0x5C7701F5u);
  // Written in the first pass and left alone by the second, whose condition no longer holds.
  EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x20, 4), 0xABCD1234u);
  EXPECT_EQ(seen.steps, (std::vector<std::string>{"compute"}));
  // Two reads although the rows ran twice: each setting is fetched once into the context, not
  // whenever a row uses it.
  ASSERT_EQ(platform.Pcds().Reads().size(), 2u);
  EXPECT_EQ(platform.Pcds().Reads()[0].access, platform::PcdAccess::Get8);
  EXPECT_EQ(platform.Pcds().Reads()[1].access, platform::PcdAccess::GetBool);
  Observed = nullptr;
}

// ---- Code step statuses ----

constexpr PolicyDomainBlock MeOnly[] = {Uses(MeOptionBlockId)};
// The warning comes first, to show that the run passes it. The row comes last, to show that the
// run does not pass the error.
constexpr PolicyStep FailThenMark[] = {CodeStep(WarnOnly), CodeStep(FailOutOfResources), RowsStep(MarkMeOption)};
constexpr PolicyDomain FailingDomain = {.Blocks = MeOnly, .Steps = FailThenMark};

TEST(PolicyDomainRunner, FailingCodeStepEndsTheRunWithItsStatusAWarningDoesNot) {
  Seen seen;
  Observed = &seen;
  PolicyPlatform platform;
  // Read from the block instead of written as a constant, so the test does not depend on the
  // silicon default.
  const uint32_t before = platform.Field(MeOptionBlockGuid, 0x1C, 4);

  EXPECT_EQ(platform.Run([] { return RunPolicyDomain<FailingDomain>(); }), EFI_OUT_OF_RESOURCES);

  EXPECT_EQ(seen.steps, (std::vector<std::string>{"warn", "fail"}));
  EXPECT_EQ(platform.Field(MeOptionBlockGuid, 0x1C, 4), before) << "the rows after the failure do not run";
  Observed = nullptr;
}

// ---- Storage ----

TEST(PolicyDomainRunner, StorageSmallerThanTheVariablesDoesNothing) {
  Seen seen;
  Observed = &seen;
  PolicyPlatform platform;
  // The domain reads Setup alone, so SetupSize is the exact need and SetupSize - 1 is the largest
  // size that must be refused.
  static_assert(PolicyDomainStorageSize(NeedsPreDomain) == SetupSize);
  const EFI_STATUS status = platform.Run([] {
    // The array has the full size and only the size passed on is one short, so a runner that
    // ignored it would fail the expectations without overrunning the stack.
    uint8_t storage[SetupSize];
    return RunPolicyDomain(NeedsPreDomain, storage, SetupSize - 1);
  });
  EXPECT_EQ(status, EFI_BUFFER_TOO_SMALL);
  EXPECT_TRUE(seen.steps.empty());
  EXPECT_TRUE(platform.Variables().Reads().empty());
  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PostMem).empty());
  Observed = nullptr;
}

// ---- The compile-time check of descriptions ----

constexpr PolicyDomainBlock Twice[] = {Uses(MeOptionBlockId), Needs(MeOptionBlockId)};
// The count is one past the last valid block id, the nearest value that must be refused.
constexpr PolicyDomainBlock OutsideCatalogue[] = {Uses(ConfigBlockIdCount)};
// The plain and the tested read count as the same variable, just as Uses and Needs of one block do
// above.
constexpr PolicyVariableRead SetupTwice[] = {Reads(PolicyVariable::Setup), ReadsTested(PolicyVariable::Setup)};
// Two fields starting at the last slot: the first fits, the second would land in slot
// PolicyContextCapacity.
constexpr PolicyContextValue PastCapacity[] = {MsrFields(PolicyContextCapacity - 1, TestMsr, 0, 8, 2, 8)};
// The first field, bits 40-47, fits. The second starts at 40 + 20 = 60 and would end at bit 67 of
// a 64-bit register.
constexpr PolicyContextValue PastTheRegister[] = {MsrFields(0, TestMsr, 40, 8, 2, 20)};
constexpr PolicyRow ReadsCpu[] = {{MeOptionBlockId, AtByte(0x1C), Cpu(0)}};
// TwoFields fills slots 0 and 1, so slot 2 is the first one that a row may not read there.
constexpr PolicyRow ReadsContext2[] = {{MeOptionBlockId, AtByte(0x1C), Context(2)}};
constexpr PolicyStep ReadsCpuStep[] = {RowsStep(ReadsCpu)};
constexpr PolicyStep ReadsContext2Step[] = {RowsStep(ReadsContext2)};
constexpr PolicyStep NoEntries[] = {EntryRowsStep(MarkMeOption, 0)};
constexpr PolicyStep MarkStep[] = {RowsStep(MarkMeOption)};
constexpr PolicyDomainBlock PreOnly[] = {Uses(PreMemFeatureBlockId)};

// The accepted counterpart: the same step is refused in the next check, where only the block list
// differs.
static_assert(PolicyDomainWellFormed({.Blocks = MeOnly, .Steps = MarkStep}));
static_assert(!PolicyDomainWellFormed({.Blocks = PreOnly, .Steps = MarkStep}),
              "a row of a block the domain does not look up would be skipped without a word");
static_assert(!PolicyDomainWellFormed({.Blocks = Twice}));
static_assert(!PolicyDomainWellFormed({.Blocks = OutsideCatalogue}));
static_assert(!PolicyDomainWellFormed({.Variables = SetupTwice}));
static_assert(!PolicyDomainWellFormed({.Context = PastCapacity}));
static_assert(!PolicyDomainWellFormed({.Context = PastTheRegister}));
static_assert(!PolicyDomainWellFormed({.Blocks = MeOnly, .Variables = SetupOnly, .Steps = ReadsCpuStep}),
              "rows read only the variables the domain reads");
static_assert(!PolicyDomainWellFormed({.Blocks = MeOnly, .Context = TwoFields, .Steps = ReadsContext2Step}),
              "rows read only the context the domain fills");
static_assert(!PolicyDomainWellFormed({.Blocks = MeOnly, .Steps = NoEntries}));

}  // namespace
