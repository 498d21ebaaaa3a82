// "PchSetup" (with a few Setup bytes, dynamic settings and hardware probes) into the PCH blocks
// that the PCH update writes itself: the switch blocks, the port summary, strap, mode, interrupt,
// general, eMMC, tuning and pad-pair blocks. The per-port blocks are in pch_port_rows.h, the
// device blocks in pch_device_rows.h; all of them compare with the context values named here.
//
// Fields whose meaning the platform's documentation does not give are named after their role in
// their block as far as it goes: a flag of a flag dword by its bit number, a setting by its place.
// A "PchSetup" option is named after the field it sets.
#pragma once

#include "module/policy/policy_rows.h"

// ---- Context values ----
// Read once when the update starts (the PCH identity, the dynamic settings the rows copy), or set
// by a code step just before the rows that compare with them.
enum PchContextIndex : uint32_t {
  PchContextSeries3 = 0,         // PchIsSeries3: 1 on series 3
  PchContextSeriesPortCount,     // PchSeriesPortCount: ports of PchSeriesPortBlock written
  PchContextHostBridgeFcIs4,     // HostBridgeByteFcIs4
  PchContextFunction14Fn3Absent, // 1 when 0:0x14:3 answers with vendor ID 0xFFFF
  PchContextGeneralSwitch,       // GetBool(277)
  PchContextPortSwitch,          // GetBool(58)
  PchContextThrottleSwitch1,     // GetBool(62)
  PchContextThrottleSwitch2,     // GetBool(147)
  PchContextLevelsSwitch,        // GetBool(214)
  PchContextPadSelectSetting0,   // Get8 of the six pad-select tokens, in entry order
  PchContextFeatureFlag = PchContextPadSelectSetting0 + 6,  // computed: PreMemFeatureBlock dword 0x24 bit 0
  PchContextStrapRegisterBit,    // computed: bit 13 of the word at 0xFE010004, read only without the flag
  PchContextThrottle,            // computed: Sa[0x168] != 0 and (Sa[0x16A] != 0 or Sa[0x16B] != 0)
  PchContextCount,
};

inline constexpr uint32_t PchGeneralSwitchToken = 277;
inline constexpr uint32_t PchPortSwitchToken = 58;
inline constexpr uint32_t PchThrottleSwitch1Token = 62;
inline constexpr uint32_t PchThrottleSwitch2Token = 147;
inline constexpr uint32_t PchLevelsSwitchToken = 214;
inline constexpr uint32_t PchBoardMapToken = 79;
inline constexpr uint32_t PchPadSelectTokens[6] = {200, 73, 281, 247, 183, 6};

inline constexpr RowSource PchIsSeries3Value = Context(PchContextSeries3);
inline constexpr RowTest OnSeries3 = IsEqual(PchIsSeries3Value, 1);

// ---- Switch blocks: one flag dword at 0x1C each ----
inline constexpr uint16_t PchSwitchFlags = 0x1C;
inline constexpr RowTarget PchSwitchFlag0 = AtBit(PchSwitchFlags, 0);
inline constexpr RowTarget PchSwitchFlag1 = AtBit(PchSwitchFlags, 1);
inline constexpr RowTarget PchSwitchFlag2 = AtBit(PchSwitchFlags, 2);

inline constexpr RowSource PchSetupSwitchAFlag0 = Pch(0x12);
inline constexpr RowSource PchSetupSwitchAFlag1 = Pch(0x67D);
inline constexpr RowSource PchSetupSwitchCFlag1 = Pch(0x1B);
inline constexpr RowSource PchSetupSwitchDFlag0 = Pch(0x46B);
inline constexpr RowSource PchSetupSwitchEFlag0 = Pch(0x603);
inline constexpr RowSource PchSetupSwitchFFlag0 = Pch(0x653);
inline constexpr RowSource PchSetupSwitchFFlag2 = Pch(0x654);

inline constexpr PolicyRow PchSwitchARows[] = {
    {PchSwitchBlockAId, PchSwitchFlag0, PchSetupSwitchAFlag0},
    {PchSwitchBlockAId, PchSwitchFlag1, PchSetupSwitchAFlag1},
};
inline constexpr PolicyRow PchSwitchBRows[] = {
    {PchSwitchBlockBId, PchSwitchFlag0, Constant(0)},
};
inline constexpr PolicyRow PchSwitchCRows[] = {
    {PchSwitchBlockCId, PchSwitchFlag0, Constant(1)},
    {PchSwitchBlockCId, PchSwitchFlag1, PchSetupSwitchCFlag1},
};
inline constexpr PolicyRow PchSwitchDRows[] = {
    {PchSwitchBlockDId, PchSwitchFlag0, PchSetupSwitchDFlag0},
};
inline constexpr PolicyRow PchSwitchERows[] = {
    {PchSwitchBlockEId, PchSwitchFlag0, PchSetupSwitchEFlag0},
};
inline constexpr PolicyRow PchSwitchFRows[] = {
    {PchSwitchBlockFId, PchSwitchFlag0, PchSetupSwitchFFlag0},
    {PchSwitchBlockFId, PchSwitchFlag2, PchSetupSwitchFFlag2},
};

// ---- PchPortSummaryBlock ----
inline constexpr uint16_t PchPortSummaryFlags = 0x1C;
inline constexpr RowTarget PchPortSummaryPortBits = AtBits(PchPortSummaryFlags, 1, 8);
inline constexpr RowSource PchSetupPortSummaryPortBits = Pch(0x466);

inline constexpr PolicyRow PchPortSummaryRows[] = {
    {PchPortSummaryBlockId, PchPortSummaryPortBits, PchSetupPortSummaryPortBits},
};

// ---- PchStrapBlock ----
// With the pre-memory feature flag the strap bit is on whatever Setup and the register say; without
// it, Setup may turn it on only while bit 13 of the register is set.
inline constexpr uint16_t PchStrapFlags = 0x1C;
inline constexpr RowTarget PchStrapFeatureStrap = AtBit(PchStrapFlags, 2);
inline constexpr RowTarget PchStrapFlag3 = AtBit(PchStrapFlags, 3);
inline constexpr RowSource PchSetupStrapFeatureStrap = Pch(0x1C);
inline constexpr RowSource PchSetupStrapFlag3 = Pch(0x1D);
inline constexpr RowSource PchFeatureFlag = Context(PchContextFeatureFlag);
inline constexpr RowSource PchStrapRegisterBit = Context(PchContextStrapRegisterBit);
// The 16-bit memory-mapped register whose bit 13 lets Setup choose the strap bit.
inline constexpr uint32_t PchStrapRegister = 0xFE010004;
inline constexpr uint16_t PchStrapRegisterSetupBit = 1u << 13;
// The pre-memory block field that carries the feature flag.
inline constexpr UINTN PreMemFeatureFlags = 0x24;
inline constexpr uint32_t PreMemFeatureFlagBit = 1u << 0;

inline constexpr PolicyRow PchStrapRows[] = {
    {PchStrapBlockId, PchStrapFeatureStrap, Constant(1), When(IsEqual(PchFeatureFlag, 1))},
    {PchStrapBlockId, PchStrapFeatureStrap, PchSetupStrapFeatureStrap,
     WhenBoth(IsEqual(PchFeatureFlag, 0), IsEqual(PchStrapRegisterBit, 1))},
    {PchStrapBlockId, PchStrapFeatureStrap, Constant(0), WhenBoth(IsEqual(PchFeatureFlag, 0), IsEqual(PchStrapRegisterBit, 0))},
    {PchStrapBlockId, PchStrapFlag3, PchSetupStrapFlag3},
};

// ---- PchModeBlock ----
// Bits 1-2 hold one of two modes or neither; mode 1 alone leaves bit 2 as it was.
inline constexpr uint16_t PchModeFlags = 0x1C;
inline constexpr RowTarget PchModeFlag0 = AtBit(PchModeFlags, 0);
inline constexpr RowTarget PchModeBit1 = AtBit(PchModeFlags, 1);
inline constexpr RowTarget PchModeBits1To2 = AtBits(PchModeFlags, 1, 2);
inline constexpr uint32_t PchModeBits2Only = 0b10;  // bit 2 set, bit 1 clear
inline constexpr uint32_t PchModeBitsNeither = 0b00;
inline constexpr RowSource PchSetupModeFlag0 = Pch(0x5FB);
inline constexpr RowSource PchSetupMode = Pch(0x5FC);  // 1 or 2; any other value selects neither

inline constexpr PolicyRow PchModeRows[] = {
    {PchModeBlockId, PchModeFlag0, PchSetupModeFlag0},
    {PchModeBlockId, PchModeBit1, Constant(1), When(IsEqual(PchSetupMode, 1))},
    {PchModeBlockId, PchModeBits1To2, Constant(PchModeBits2Only), When(IsEqual(PchSetupMode, 2))},
    {PchModeBlockId, PchModeBits1To2, Constant(PchModeBitsNeither), WhenNeither(IsEqual(PchSetupMode, 1), IsEqual(PchSetupMode, 2))},
};

// ---- PchInterruptBlock ----
// The byte after the 128 interrupt entries.
inline constexpr RowTarget PchInterruptSetting = AtByte(0x220);
inline constexpr RowSource PchSetupInterruptSetting = Pch(0x62B);

inline constexpr PolicyRow PchInterruptRows[] = {
    {PchInterruptBlockId, PchInterruptSetting, PchSetupInterruptSetting},
};

// ---- PchGeneralBlock ----
inline constexpr uint16_t PchGeneralFlags = 0x1C;       // dword
inline constexpr uint16_t PchGeneralFeatures = 0x24;    // dword
inline constexpr RowTarget PchGeneralSetting = AtBits(0x20, 0, 3);
inline constexpr RowTarget PchGeneralFlag1 = AtBit(PchGeneralFlags, 1);
inline constexpr RowTarget PchGeneralFlag3 = AtBit(PchGeneralFlags, 3);
inline constexpr RowTarget PchGeneralFlag4 = AtBit(PchGeneralFlags, 4);
inline constexpr RowTarget PchGeneralFlag5 = AtBit(PchGeneralFlags, 5);
inline constexpr RowTarget PchGeneralFeature1 = AtBit(PchGeneralFeatures, 1);
inline constexpr RowTarget PchGeneralFeatureBits2To4 = AtBits(PchGeneralFeatures, 2, 4);
inline constexpr RowTarget PchGeneralFeature5 = AtBit(PchGeneralFeatures, 5);  // second stage
inline constexpr RowTarget PchGeneralFeature6 = AtBit(PchGeneralFeatures, 6);
inline constexpr RowTarget PchGeneralFeature8 = AtBit(PchGeneralFeatures, 8);
inline constexpr RowTarget PchGeneralFeature10 = AtBit(PchGeneralFeatures, 10);
inline constexpr RowTarget PchGeneralFeature11 = AtBit(PchGeneralFeatures, 11);
inline constexpr RowTarget PchGeneralFeature13 = AtBit(PchGeneralFeatures, 13);
inline constexpr RowTarget PchGeneralFeature14 = AtBit(PchGeneralFeatures, 14);
inline constexpr RowTarget PchGeneralFeature15 = AtBit(PchGeneralFeatures, 15);
inline constexpr RowTarget PchGeneralFeature16 = AtBit(PchGeneralFeatures, 16);
inline constexpr RowTarget PchGeneralFeature17 = AtBit(PchGeneralFeatures, 17);
inline constexpr RowTarget PchGeneralFeature20 = AtBit(PchGeneralFeatures, 20);
inline constexpr RowTarget PchGeneralFeature21 = AtBit(PchGeneralFeatures, 21);
inline constexpr RowTarget PchGeneralByteSetting = AtByte(0x2D);
inline constexpr uint32_t PchGeneralFeatureBits2To4On = 3;

inline constexpr RowSource PchSetupGeneralSetting = Pch(0x04);
inline constexpr RowSource PchSetupGeneralFlag1 = Pch(0x0C);
inline constexpr RowSource PchSetupGeneralFlag3 = Pch(0x0E);
inline constexpr RowSource PchSetupGeneralFlag4 = Pch(0x0F);
inline constexpr RowSource PchSetupGeneralFlag5 = Pch(0x05);
inline constexpr RowSource PchSetupGeneralFeature1 = Pch(0x0D);
inline constexpr RowSource SetupGeneralFeatureBits2To4 = Setup(0x3A);  // any non-zero value turns both bits on
inline constexpr RowSource PchSetupGeneralFeature6 = Pch(0x06);
inline constexpr RowSource PchSetupGeneralByteSetting = Pch(0x23);
inline constexpr RowSource PchSetupGeneralFeature10 = Pch(0x11);  // unless the host bridge forces it
inline constexpr RowSource PchSetupGeneralFeature14 = Pch(0x65B);
inline constexpr RowSource PchSetupGeneralFeature16 = Pch(0x45);
inline constexpr RowSource PchSetupGeneralFeature17 = Pch(0x67C);
inline constexpr RowSource PchSetupGeneralFeature20 = Pch(0x25);
inline constexpr RowSource PchSetupGeneralFeature21 = Pch(0x26);
inline constexpr RowSource PchHostBridgeFcIs4 = Context(PchContextHostBridgeFcIs4);

inline constexpr PolicyRow PchGeneralRows[] = {
    {PchGeneralBlockId, PchGeneralSetting, PchSetupGeneralSetting},
    {PchGeneralBlockId, PchGeneralFlag1, PchSetupGeneralFlag1},
    {PchGeneralBlockId, PchGeneralFlag3, PchSetupGeneralFlag3},
    {PchGeneralBlockId, PchGeneralFlag4, PchSetupGeneralFlag4},
    {PchGeneralBlockId, PchGeneralFlag5, PchSetupGeneralFlag5},
    {PchGeneralBlockId, PchGeneralFeature1, PchSetupGeneralFeature1},
    {PchGeneralBlockId, PchGeneralFeatureBits2To4, Constant(PchGeneralFeatureBits2To4On), When(IsNotZero(SetupGeneralFeatureBits2To4))},
    {PchGeneralBlockId, PchGeneralFeatureBits2To4, Constant(0), When(IsEqual(SetupGeneralFeatureBits2To4, 0))},
    {PchGeneralBlockId, PchGeneralFeature6, PchSetupGeneralFeature6},
    {PchGeneralBlockId, PchGeneralFeature8, Constant(1)},
    {PchGeneralBlockId, PchGeneralByteSetting, PchSetupGeneralByteSetting},
    {PchGeneralBlockId, PchGeneralFeature10, Constant(1), When(IsEqual(PchHostBridgeFcIs4, 1))},
    {PchGeneralBlockId, PchGeneralFeature10, PchSetupGeneralFeature10, When(IsEqual(PchHostBridgeFcIs4, 0))},
    {PchGeneralBlockId, PchGeneralFeature14, PchSetupGeneralFeature14},
    {PchGeneralBlockId, PchGeneralFeature11, Context(PchContextGeneralSwitch)},
    {PchGeneralBlockId, PchGeneralFeature13, Constant(1)},
    {PchGeneralBlockId, PchGeneralFeature15, Constant(0)},
    {PchGeneralBlockId, PchGeneralFeature16, PchSetupGeneralFeature16},
    {PchGeneralBlockId, PchGeneralFeature17, PchSetupGeneralFeature17},
    {PchGeneralBlockId, PchGeneralFeature20, PchSetupGeneralFeature20},
    {PchGeneralBlockId, PchGeneralFeature21, PchSetupGeneralFeature21},
};

// ---- PchBoardMapBlock ----
// Eight 4-byte entries from 0x1C, copied from the board table that dynamic setting 79 points at.
inline constexpr UINTN PchBoardMapEntries = 0x1C;
inline constexpr UINTN PchBoardMapEntrySize = 4;
inline constexpr UINTN PchBoardMapEntryCount = 8;

// ---- PchEmmcBlock ----
inline constexpr uint16_t PchEmmcFlags = 0x1C;
inline constexpr RowTarget PchEmmcFlag0 = AtBit(PchEmmcFlags, 0);
inline constexpr RowTarget PchEmmcFlag1 = AtBit(PchEmmcFlags, 1);
inline constexpr RowTarget PchEmmcFlag2 = AtBit(PchEmmcFlags, 2);
inline constexpr uint16_t PchEmmcTuningValueCount = 24;
inline constexpr RowTarget PchEmmcTuningValues = AtDword(0x38, 4);  // 24 dwords, 0x38 to 0x94
inline constexpr RowSource PchSetupEmmcFlag0 = Pch(0x5FE);
inline constexpr RowSource PchSetupEmmcFlag1 = Pch(0x5FF);

inline constexpr PolicyRow PchEmmcRows[] = {
    {PchEmmcBlockId, PchEmmcFlag0, PchSetupEmmcFlag0},
    {PchEmmcBlockId, PchEmmcFlag1, PchSetupEmmcFlag1},
    {PchEmmcBlockId, PchEmmcFlag2, Constant(0)},
    {PchEmmcBlockId, PchEmmcTuningValues, Constant(0), {}, Times(PchEmmcTuningValueCount)},
};

// ---- PchTuningBlock ----
inline constexpr uint16_t PchTuningFlags = 0x1C;
inline constexpr RowTarget PchTuningFlag0 = AtBit(PchTuningFlags, 0);
inline constexpr RowTarget PchTuningFlag1 = AtBit(PchTuningFlags, 1);
inline constexpr RowTarget PchTuningFlag2 = AtBit(PchTuningFlags, 2);
inline constexpr RowSource PchSetupTuningFlag0 = Pch(0x602);
// Five pairs of dwords from 0x40: a low value of 0 and a high value of 0x1F each.
inline constexpr uint16_t PchTuningPairCount = 5;
inline constexpr uint16_t PchTuningPairSize = 8;
inline constexpr RowTarget PchTuningPairLow = AtDword(0x40, PchTuningPairSize);
inline constexpr RowTarget PchTuningPairHigh = AtDword(0x44, PchTuningPairSize);
inline constexpr uint32_t PchTuningPairHighValue = 0x1F;

inline constexpr PolicyRow PchTuningRows[] = {
    {PchTuningBlockId, PchTuningFlag0, PchSetupTuningFlag0},
    {PchTuningBlockId, PchTuningFlag1, Constant(1)},
    {PchTuningBlockId, PchTuningFlag2, Constant(0)},
    {PchTuningBlockId, AtDword(0x38), Constant(0)},
    {PchTuningBlockId, AtDword(0x3C), Constant(0)},
    {PchTuningBlockId, PchTuningPairLow, Constant(0), {}, Times(PchTuningPairCount)},
    {PchTuningBlockId, PchTuningPairHigh, Constant(PchTuningPairHighValue), {}, Times(PchTuningPairCount)},
    {PchTuningBlockId, AtDword(0x68), Constant(0)},
    {PchTuningBlockId, AtDword(0x6C), Constant(0x19)},
    {PchTuningBlockId, AtDword(0x70), Constant(0)},
    {PchTuningBlockId, AtDword(0x74), Constant(0)},
    {PchTuningBlockId, AtDword(0x78), Constant(0)},
    {PchTuningBlockId, AtDword(0x7C), Constant(9)},
};

// ---- PchPadPairBlock ----
// Two pad references the silicon code programs together, fixed for this board.
inline constexpr uint16_t PchPadPairFlags = 0x1C;
inline constexpr RowTarget PchPadPairFlag0 = AtBit(PchPadPairFlags, 0);
inline constexpr RowTarget PchPadPairFlag1 = AtBit(PchPadPairFlags, 1);
inline constexpr RowTarget PchPadPairFlag2 = AtBit(PchPadPairFlags, 2);
inline constexpr RowTarget PchPadPairFirstPad = AtDword(0x20);
inline constexpr RowTarget PchPadPairSecondPad = AtDword(0x24);
inline constexpr uint32_t PchPadPairFirstPadRef = 0x2746E40C;
inline constexpr uint32_t PchPadPairSecondPadRef = 0x2746E60D;
inline constexpr RowSource PchSetupPadPairFlag0 = Pch(0x650);
inline constexpr RowSource PchSetupPadPairFlag1 = Pch(0x651);
inline constexpr RowSource PchSetupPadPairFlag2 = Pch(0x652);

inline constexpr PolicyRow PchPadPairRows[] = {
    {PchPadPairBlockId, PchPadPairFlag0, PchSetupPadPairFlag0},
    {PchPadPairBlockId, PchPadPairFlag1, PchSetupPadPairFlag1},
    {PchPadPairBlockId, PchPadPairFlag2, PchSetupPadPairFlag2},
    {PchPadPairBlockId, PchPadPairFirstPad, Constant(PchPadPairFirstPadRef)},
    {PchPadPairBlockId, PchPadPairSecondPad, Constant(PchPadPairSecondPadRef)},
};

inline constexpr uint32_t PchRowVariables =
    VariableMask(PolicyVariable::Setup) | VariableMask(PolicyVariable::Sa) | VariableMask(PolicyVariable::Pch);

static_assert(PolicyRowsWellFormed(PchSwitchARows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchSwitchBRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchSwitchCRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchSwitchDRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchSwitchERows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchSwitchFRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchPortSummaryRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchStrapRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchModeRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchInterruptRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchGeneralRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchEmmcRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchTuningRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchPadPairRows, PchRowVariables, PchContextCount));
