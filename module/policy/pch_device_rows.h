// "PchSetup" with dynamic settings, the PCH identity and a PCI presence probe into the PCH device
// blocks: PchFlagSetBlock, the audio block PchHdaBlock, PchMaskValueBlock, PchPadSelectBlock and
// PchLevelsBlock. Names follow the rule of pch_policy_rows.h.
#pragma once

#include "module/policy/pch_policy_rows.h"

// ---- PchFlagSetBlock ----
inline constexpr uint16_t PchFlagSetFlags = 0x1C;
constexpr RowTarget PchFlagSetFlag(uint8_t bit) { return AtBit(PchFlagSetFlags, bit); }
inline constexpr RowTarget PchFlagSetBits6To7 = AtBits(PchFlagSetFlags, 6, 7);
// Bit 0 of the three dwords from 0x20 is kept only for the one combination of the series-port
// bytes 0x1C and 0x24 that uses it.
inline constexpr RowTarget PchFlagSetGroupEnable = AtBit(0x20, 0, 4);
inline constexpr uint16_t PchFlagSetGroupCount = 3;
inline constexpr uint32_t PchFlagSetKeepsGroupsWithByte1C = 1;
inline constexpr uint32_t PchFlagSetKeepsGroupsWithByte24 = 2;

inline constexpr PolicyRow PchFlagSetRows[] = {
    {PchFlagSetBlockId, PchFlagSetFlag(0), Pch(0x82)},
    {PchFlagSetBlockId, PchFlagSetFlag(1), Pch(0x83)},
    {PchFlagSetBlockId, PchFlagSetFlag(2), Pch(0x84)},
    {PchFlagSetBlockId, PchFlagSetFlag(3), Pch(0x85)},
    {PchFlagSetBlockId, PchFlagSetFlag(4), Pch(0x86)},
    {PchFlagSetBlockId, PchFlagSetFlag(5), Pch(0x87)},
    {PchFlagSetBlockId, PchFlagSetFlag(8), Pch(0x88)},
    {PchFlagSetBlockId, PchFlagSetFlag(9), Pch(0x89)},
    {PchFlagSetBlockId, PchFlagSetFlag(10), Pch(0x8A)},
    {PchFlagSetBlockId, PchFlagSetFlag(11), Pch(0x8B)},
    {PchFlagSetBlockId, PchFlagSetBits6To7, Pch(0x8C)},
    {PchFlagSetBlockId, PchFlagSetFlag(13), Pch(0x8F)},
    {PchFlagSetBlockId, PchFlagSetFlag(14), Pch(0x90)},
    {PchFlagSetBlockId, PchFlagSetGroupEnable, Constant(0),
     WhenEither(IsNotEqual(Pch(0x47), PchFlagSetKeepsGroupsWithByte1C), IsNotEqual(Pch(0x48), PchFlagSetKeepsGroupsWithByte24)),
     Times(PchFlagSetGroupCount)},
};

// ---- PchHdaBlock ----
// The flags come from Setup; the verb-table list (count and the address of an array of table
// addresses) only when the board carries the codec, from the dynamic settings that name tables.
inline constexpr uint16_t PchHdaFlags = 0x1C;
inline constexpr RowTarget PchHdaFlag0 = AtBit(PchHdaFlags, 0);
inline constexpr RowTarget PchHdaFlag1 = AtBit(PchHdaFlags, 1);
inline constexpr RowTarget PchHdaBits2To5 = AtBits(PchHdaFlags, 2, 5);
inline constexpr UINTN PchHdaVerbTableCount = 0x20;    // byte
inline constexpr UINTN PchHdaVerbTableList = 0x24;     // dword: address of the array, 0 for none
inline constexpr UINTN PchHdaVerbTableMost = 4;
inline constexpr RowSource PchSetupHdaFlag0 = Pch(0x4D0);
inline constexpr RowSource PchSetupHdaFlag1 = Pch(0x4E1);
inline constexpr RowSource PchSetupHdaBits2To5 = Pch(0x4DE);
inline constexpr UINTN PchSetupHdaCodecPresentOffset = 0x4CC;  // 0: no verb tables at all
inline constexpr UINTN PchSetupHdaExtraSetOffset = 0x4EE;      // which set of extra tables
// Bit 0 of the pre-memory audio byte offers the extra tables.
inline constexpr UINTN PreMemHdaOptions = 0x20;
inline constexpr uint8_t PreMemHdaExtraTablesBit = 1u << 0;

inline constexpr uint32_t PchHdaBoardVerbTableToken = 175;
inline constexpr uint32_t PchHdaExtraSet0Tokens[] = {185, 36};
inline constexpr uint32_t PchHdaExtraSet1Tokens[] = {256, 270, 181};

inline constexpr PolicyRow PchHdaRows[] = {
    {PchHdaBlockId, PchHdaFlag0, PchSetupHdaFlag0},
    {PchHdaBlockId, PchHdaBits2To5, PchSetupHdaBits2To5},
    {PchHdaBlockId, PchHdaFlag1, PchSetupHdaFlag1},
};

// ---- PchMaskValueBlock ----
// Three groups 8 bytes apart from 0x1C: a 5-bit mask (bits 0-4) that five "PchSetup" elements OR
// their bit into, an 11-bit value (bits 5-15) and a byte at 0x1E.
inline constexpr uint16_t PchMaskValueGroupCount = 3;
inline constexpr uint16_t PchMaskValueGroupSize = 8;
inline constexpr uint8_t PchMaskValueMaskTop = 4;
inline constexpr RowTarget PchMaskValueMask = AtBits(0x1C, 0, PchMaskValueMaskTop, PchMaskValueGroupSize);
constexpr RowTarget PchMaskValueMaskElement(uint8_t c) { return OrInto(0x1C, c, PchMaskValueMaskTop, PchMaskValueGroupSize); }
inline constexpr RowTarget PchMaskValueValue = AtBits(0x1C, 5, 15, PchMaskValueGroupSize);
inline constexpr RowTarget PchMaskValueByte = AtByte(0x1E, PchMaskValueGroupSize);
inline constexpr RowTarget PchMaskValueByte34 = AtByte(0x34);
inline constexpr RowTarget PchMaskValueByte35 = AtByte(0x35);
inline constexpr RowTarget PchMaskValueByte36 = AtByte(0x36);
inline constexpr RowTarget PchMaskValueBits38 = AtBits(0x38, 0, 10);
inline constexpr RowTarget PchMaskValueFlag3C = AtBit(0x3C, 0);

// Element c of group g at 0x65E + 5g + c; the value word and byte of group g 3 bytes apart.
constexpr RowSource PchSetupMaskValueMaskElement(uint8_t c) { return Pch(0x65E + c, 5); }
inline constexpr RowSource PchSetupMaskValueByte = Pch(0x66D, 3);
inline constexpr RowSource PchSetupMaskValueValue = PchW(0x66E, 3);
inline constexpr RowSource PchSetupMaskValueByte34 = Pch(0x678);
inline constexpr RowSource PchSetupMaskValueByte35 = Pch(0x677);
inline constexpr RowSource PchSetupMaskValueByte36 = Pch(0x676);
inline constexpr RowSource PchSetupMaskValueBits38 = PchW(0x679);
inline constexpr RowSource PchSetupMaskValueFlag3C = Pch(0x67B);

inline constexpr RowRepeat EveryMaskValueGroup = Times(PchMaskValueGroupCount);

inline constexpr PolicyRow PchMaskValueRows[] = {
    {PchMaskValueBlockId, PchMaskValueMask, Constant(0), {}, EveryMaskValueGroup},
    // An element above 1 ORs its higher bits in too, as far as the mask reaches.
    {PchMaskValueBlockId, PchMaskValueMaskElement(0), PchSetupMaskValueMaskElement(0), {}, EveryMaskValueGroup},
    {PchMaskValueBlockId, PchMaskValueMaskElement(1), PchSetupMaskValueMaskElement(1), {}, EveryMaskValueGroup},
    {PchMaskValueBlockId, PchMaskValueMaskElement(2), PchSetupMaskValueMaskElement(2), {}, EveryMaskValueGroup},
    {PchMaskValueBlockId, PchMaskValueMaskElement(3), PchSetupMaskValueMaskElement(3), {}, EveryMaskValueGroup},
    {PchMaskValueBlockId, PchMaskValueMaskElement(4), PchSetupMaskValueMaskElement(4), {}, EveryMaskValueGroup},
    {PchMaskValueBlockId, PchMaskValueByte, PchSetupMaskValueByte, {}, EveryMaskValueGroup},
    {PchMaskValueBlockId, PchMaskValueValue, PchSetupMaskValueValue, {}, EveryMaskValueGroup},
    {PchMaskValueBlockId, PchMaskValueByte34, PchSetupMaskValueByte34},
    {PchMaskValueBlockId, PchMaskValueByte35, PchSetupMaskValueByte35},
    {PchMaskValueBlockId, PchMaskValueByte36, PchSetupMaskValueByte36},
    {PchMaskValueBlockId, PchMaskValueBits38, PchSetupMaskValueBits38},
    {PchMaskValueBlockId, PchMaskValueFlag3C, PchSetupMaskValueFlag3C},
};

// ---- PchPadSelectBlock ----
// Three 8-byte entries from 0x1C, six 12-byte entries from 0x34 and three 28-byte entries from
// 0x83. Entry 4 of the 12-byte entries and entry 0 of the 28-byte entries also hold pad
// references, fixed for series 3.
inline constexpr uint16_t PchPadSmallEntrySize = 8;
inline constexpr uint16_t PchPadSmallEntryCount = 3;
inline constexpr uint16_t PchPadMiddleEntrySize = 12;
inline constexpr uint16_t PchPadMiddleEntryCount = 6;
inline constexpr uint16_t PchPadLargeEntrySize = 28;
inline constexpr uint16_t PchPadLargeEntryCount = 3;
inline constexpr RowTarget PchPadSmallByte0 = AtByte(0x1C, PchPadSmallEntrySize);
inline constexpr RowTarget PchPadSmallByte2 = AtByte(0x1E, PchPadSmallEntrySize);
inline constexpr RowTarget PchPadSmallByte3 = AtByte(0x1F, PchPadSmallEntrySize);
inline constexpr RowTarget PchPadSmallEntry1Byte2 = AtByte(0x26);
inline constexpr RowTarget PchPadMiddleByte0 = AtByte(0x34, PchPadMiddleEntrySize);
inline constexpr RowTarget PchPadMiddleByte1 = AtByte(0x35, PchPadMiddleEntrySize);
inline constexpr RowTarget PchPadMiddleEntry4FirstPad = AtDword(0x68);
inline constexpr RowTarget PchPadMiddleEntry4SecondPad = AtDword(0x6C);
inline constexpr RowTarget PchPadLargeByte0 = AtByte(0x83, PchPadLargeEntrySize);
inline constexpr RowTarget PchPadLargeByte11 = AtByte(0x94, PchPadLargeEntrySize);
inline constexpr RowTarget PchPadLargeByte12 = AtByte(0x95, PchPadLargeEntrySize);
inline constexpr RowTarget PchPadLargeByte13 = AtByte(0x96, PchPadLargeEntrySize);
inline constexpr RowTarget PchPadLargeByte14 = AtByte(0x97, PchPadLargeEntrySize);
inline constexpr uint16_t PchPadLargeEntry0PadCount = 4;  // dwords 0x84 to 0x90
constexpr RowTarget PchPadLargeEntry0Pad(uint16_t n) { return AtDword(0x84 + 4 * n); }

inline constexpr RowSource PchSetupPadSmallByte0 = Pch(0x612, 1);
inline constexpr RowSource PchSetupPadSmallByte2 = Pch(0x604, 2);
inline constexpr RowSource PchSetupPadSmallByte3 = Pch(0x605, 2);
inline constexpr RowSource PchSetupPadMiddleByte0 = Pch(0x623, 1);
inline constexpr RowSource PchPadSelectSettings = Context(PchContextPadSelectSetting0, 1);
inline constexpr RowSource SetupPadSelectAlternate = Setup(0x6C);  // non-zero picks the first pad pair
inline constexpr RowSource PchSetupPadLargeByte11 = Pch(0x617, 1);
inline constexpr RowSource PchSetupPadLargeByte0 = Pch(0x61D, 1);
inline constexpr RowSource PchSetupPadLargeByte13 = Pch(0x620, 1);
inline constexpr RowSource PchSetupPadLargeByte14 = Pch(0x61A, 1);
// 1 to 3 picks the 28-byte entry that gets the fixed bytes 2 and 1; any other value none.
inline constexpr RowSource PchSetupPadLargeSelected = Pch(0x08);
inline constexpr uint32_t PchPadLargeSelectedByte11 = 2;
inline constexpr uint32_t PchPadLargeSelectedByte12 = 1;

inline constexpr uint32_t PchPadMiddleEntry4Pads[2][2] = {
    {0x1746CC08, 0x1746AC09},  // Setup[0x6C] = 0
    {0x3743CC0C, 0x3743AC0D},  // Setup[0x6C] != 0
};
// Used when the function at 0:0x14:3 does not answer.
inline constexpr uint32_t PchPadLargeEntry0Pads[PchPadLargeEntry0PadCount] = {0x27040215, 0x27041216, 0x27042214,
                                                                               0x27043217};
inline constexpr RowTest Function14Fn3Absent = IsEqual(Context(PchContextFunction14Fn3Absent), 1);

inline constexpr PolicyRow PchPadSelectRows[] = {
    {PchPadSelectBlockId, PchPadSmallByte0, PchSetupPadSmallByte0, {}, Times(PchPadSmallEntryCount)},
    {PchPadSelectBlockId, PchPadSmallByte2, PchSetupPadSmallByte2, {}, Times(PchPadSmallEntryCount)},
    {PchPadSelectBlockId, PchPadSmallByte3, PchSetupPadSmallByte3, {}, Times(PchPadSmallEntryCount)},
    // Written over again: Pch[0x606] has no lasting effect.
    {PchPadSelectBlockId, PchPadSmallEntry1Byte2, Constant(0)},
    {PchPadSelectBlockId, PchPadMiddleByte0, PchSetupPadMiddleByte0, {}, Times(PchPadMiddleEntryCount)},
    {PchPadSelectBlockId, PchPadMiddleByte1, PchPadSelectSettings, {}, Times(PchPadMiddleEntryCount)},
    {PchPadSelectBlockId, PchPadMiddleEntry4FirstPad, Constant(PchPadMiddleEntry4Pads[1][0]),
     WhenBoth(IsNotZero(SetupPadSelectAlternate), OnSeries3)},
    {PchPadSelectBlockId, PchPadMiddleEntry4FirstPad, Constant(PchPadMiddleEntry4Pads[0][0]),
     WhenBoth(IsEqual(SetupPadSelectAlternate, 0), OnSeries3)},
    {PchPadSelectBlockId, PchPadMiddleEntry4SecondPad, Constant(PchPadMiddleEntry4Pads[1][1]),
     WhenBoth(IsNotZero(SetupPadSelectAlternate), OnSeries3)},
    {PchPadSelectBlockId, PchPadMiddleEntry4SecondPad, Constant(PchPadMiddleEntry4Pads[0][1]),
     WhenBoth(IsEqual(SetupPadSelectAlternate, 0), OnSeries3)},
};

// Run once per 28-byte entry.
inline constexpr PolicyRow PchPadSelectLargeEntryRows[] = {
    {PchPadSelectBlockId, PchPadLargeByte11, PchSetupPadLargeByte11},
    {PchPadSelectBlockId, PchPadLargeByte0, PchSetupPadLargeByte0},
    {PchPadSelectBlockId, PchPadLargeByte13, PchSetupPadLargeByte13},
    {PchPadSelectBlockId, PchPadLargeByte14, PchSetupPadLargeByte14},
};

inline constexpr PolicyRow PchPadSelectLateRows[] = {
    {PchPadSelectBlockId, PchPadLargeEntry0Pad(0), Constant(PchPadLargeEntry0Pads[0]), WhenBoth(Function14Fn3Absent, OnSeries3)},
    {PchPadSelectBlockId, PchPadLargeEntry0Pad(1), Constant(PchPadLargeEntry0Pads[1]), WhenBoth(Function14Fn3Absent, OnSeries3)},
    {PchPadSelectBlockId, PchPadLargeEntry0Pad(2), Constant(PchPadLargeEntry0Pads[2]), WhenBoth(Function14Fn3Absent, OnSeries3)},
    {PchPadSelectBlockId, PchPadLargeEntry0Pad(3), Constant(PchPadLargeEntry0Pads[3]), WhenBoth(Function14Fn3Absent, OnSeries3)},
    // Entry k = Pch[0x08] - 1 only, after the row that copied its byte 0x11; the repeat index is
    // compared, so a value outside 1..3 reaches no entry.
    {PchPadSelectBlockId, PchPadLargeByte11, Constant(PchPadLargeSelectedByte11),
     When(IsEqual(PchSetupPadLargeSelected, Counting(1))), Times(PchPadLargeEntryCount)},
    {PchPadSelectBlockId, PchPadLargeByte12, Constant(PchPadLargeSelectedByte12),
     When(IsEqual(PchSetupPadLargeSelected, Counting(1))), Times(PchPadLargeEntryCount)},
};

// ---- PchLevelsBlock ----
// Dword 0x20 holds three 9-bit levels and five flags, dword 0x28 four 3-bit fields and two flags;
// dwords 0x2C to 0x34 the throttle flags, which depend on the system agent's settings.
inline constexpr RowTarget PchLevelsFlag1C = AtBit(0x1C, 0);
inline constexpr uint16_t PchLevels = 0x20;
inline constexpr uint16_t PchLevelFields = 0x28;
inline constexpr RowTarget PchThrottleEnable = AtBit(0x2C, 0);
inline constexpr RowTarget PchThrottleFlag30Bit0 = AtBit(0x30, 0);
inline constexpr RowTarget PchThrottleFlag30Bit1 = AtBit(0x30, 1);
inline constexpr RowTarget PchThrottleFlag30Bit2 = AtBit(0x30, 2);
inline constexpr RowTarget PchThrottleFlag34Bit0 = AtBit(0x34, 0);
inline constexpr RowTarget PchThrottleFlag34Bit1 = AtBit(0x34, 1);
inline constexpr RowTarget PchThrottleFlag34Bit2 = AtBit(0x34, 2);
// The throttle condition, worked out by the domain before the rows run.
inline constexpr UINTN SaSetupThrottleEnableOffset = 0x168;
inline constexpr UINTN SaSetupThrottleChoiceAOffset = 0x16A;
inline constexpr UINTN SaSetupThrottleChoiceBOffset = 0x16B;
inline constexpr RowTest Throttled = IsEqual(Context(PchContextThrottle), 1);
inline constexpr RowTest NotThrottled = IsEqual(Context(PchContextThrottle), 0);

inline constexpr PolicyRow PchLevelsRows[] = {
    {PchLevelsBlockId, PchThrottleFlag30Bit0, Constant(1)},
    {PchLevelsBlockId, PchThrottleFlag34Bit0, Constant(1)},
    {PchLevelsBlockId, PchThrottleFlag30Bit1, Constant(1)},
    {PchLevelsBlockId, PchThrottleFlag34Bit1, Constant(1)},
    {PchLevelsBlockId, PchThrottleEnable, Constant(1), When(Throttled)},
    {PchLevelsBlockId, PchThrottleFlag30Bit0, Context(PchContextThrottleSwitch1), When(Throttled)},
    {PchLevelsBlockId, PchThrottleFlag34Bit0, Context(PchContextThrottleSwitch2), When(Throttled)},
    {PchLevelsBlockId, PchThrottleFlag30Bit2, Constant(1), When(Throttled)},
    {PchLevelsBlockId, PchThrottleFlag34Bit2, Constant(0), When(Throttled)},
    {PchLevelsBlockId, PchThrottleEnable, Constant(0), When(NotThrottled)},
    {PchLevelsBlockId, PchLevelsFlag1C, Context(PchContextLevelsSwitch)},
    {PchLevelsBlockId, AtBit(PchLevels, 30), Pch(0x633)},
    {PchLevelsBlockId, AtBit(PchLevels, 31), Pch(0x5FD)},
    {PchLevelsBlockId, AtBit(PchLevels, 29), Pch(0x63C)},
    {PchLevelsBlockId, AtBit(PchLevels, 28), Pch(0x63B)},
    {PchLevelsBlockId, AtBit(PchLevels, 27), Pch(0x63A)},
    {PchLevelsBlockId, AtBits(PchLevels, 18, 26), PchW(0x638)},
    {PchLevelsBlockId, AtBits(PchLevels, 9, 17), PchW(0x636)},
    {PchLevelsBlockId, AtBits(PchLevels, 0, 8), PchW(0x634)},
    {PchLevelsBlockId, AtBit(PchLevelFields, 1), Pch(0x63D)},
    {PchLevelsBlockId, AtBits(PchLevelFields, 17, 19), Pch(0x641)},
    {PchLevelsBlockId, AtBits(PchLevelFields, 14, 16), Pch(0x640)},
    {PchLevelsBlockId, AtBits(PchLevelFields, 11, 13), Pch(0x63F)},
    {PchLevelsBlockId, AtBits(PchLevelFields, 8, 10), Pch(0x63E)},
    {PchLevelsBlockId, AtBit(PchLevelFields, 0), Pch(0x642)},
};

static_assert(PolicyRowsWellFormed(PchFlagSetRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchHdaRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchMaskValueRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchPadSelectRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormedForEach(PchPadSelectLargeEntryRows, PchPadLargeEntryCount, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchPadSelectLateRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchLevelsRows, PchRowVariables, PchContextCount));
