// "CpuSetup" into the power-management, ratio, power-limit and domain blocks: the power and ratio
// part of the standard CPU update. Power values are milliwatts in Setup and eighths of a watt in
// the blocks. Names follow the rule of cpu_policy_rows.h.
#pragma once

#include "module/policy/cpu_policy_rows.h"

// ---- CpuPowerMgmtBlock ----
// Four power values; the first, third and fourth only when their switch in Setup is on, each with
// the settings that go with it. The second has an enable flag of its own.
inline constexpr RowTarget CpuPowerMgmtPower1 = AtWord(0x2C);
inline constexpr RowTarget CpuPowerMgmtPower1Setting = AtDword(0x34);
inline constexpr RowTarget CpuPowerMgmtPower2 = AtWord(0x2E);
// Set from its Setup switch, while the row for the power 2 value has no condition. With the switch
// at 0 the block still receives the new value, next to a cleared bit 7.
inline constexpr RowTarget CpuPowerMgmtPower2Enable = AtBit(CpuPowerMgmtFlags, 7);
inline constexpr RowTarget CpuPowerMgmtPower3 = AtWord(0x30);
inline constexpr RowTarget CpuPowerMgmtPower3Setting = AtDword(0x38);
// Eight bits wide, so a whole Setup byte fits: 0x1C lands as 0x3800, and 0xFF fills 0x1FE00
// without reaching flag 8 or flag 17.
inline constexpr RowTarget CpuPowerMgmtPower3Bits = AtBits(CpuPowerMgmtFlags, 9, 16);
inline constexpr RowTarget CpuPowerMgmtPower3Flag = AtBit(CpuPowerMgmtFlags, 17);
inline constexpr RowTarget CpuPowerMgmtPower4 = AtWord(0x32);
inline constexpr RowTarget CpuPowerMgmtPower4Flag = AtBit(CpuPowerMgmtFlags, 18);
// Together with flags 19 and 20 of cpu_policy_rows.h, the targets in this dword cover bits 3 to 23
// without overlap. A new field must take a bit outside that range, or two rows would write the
// same one.
inline constexpr RowTarget CpuPowerMgmtFlag8 = AtBit(CpuPowerMgmtFlags, 8);
inline constexpr RowTarget CpuPowerMgmtFlag21 = AtBit(CpuPowerMgmtFlags, 21);
inline constexpr RowTarget CpuPowerMgmtFlag22 = AtBit(CpuPowerMgmtFlags, 22);
inline constexpr RowTarget CpuPowerMgmtFlag23 = AtBit(CpuPowerMgmtFlags, 23);
inline constexpr RowTarget CpuPowerMgmtBits3To4 = AtBits(CpuPowerMgmtFlags, 3, 4);
inline constexpr RowTarget CpuPowerMgmtBits5To6 = AtBits(CpuPowerMgmtFlags, 5, 6);
// The flag byte at 0x29 sits between two byte settings, hence AtByteBit: a dword access there
// would also span 0x2A, 0x2B and the low byte of power 1 at 0x2C. Bits 1 and 7 have no row.
inline constexpr RowTarget CpuPowerMgmtByteFlag0 = AtByteBit(CpuPowerMgmtByteFlags, 0);
inline constexpr RowTarget CpuPowerMgmtByteFlag2 = AtByteBit(CpuPowerMgmtByteFlags, 2);
inline constexpr RowTarget CpuPowerMgmtByteFlag3 = AtByteBit(CpuPowerMgmtByteFlags, 3);
inline constexpr RowTarget CpuPowerMgmtByteFlag4 = AtByteBit(CpuPowerMgmtByteFlags, 4);
inline constexpr RowTarget CpuPowerMgmtByteFlag5 = AtByteBit(CpuPowerMgmtByteFlags, 5);
inline constexpr RowTarget CpuPowerMgmtByteFlag6 = AtByteBit(CpuPowerMgmtByteFlags, 6);

// Setup packs its fields without padding from 0x16 to 0x3B, so a wrong width would read into a
// neighbour. Power 1 has its switch after the value (0x17 to 0x1A, then 0x1B); the later powers
// have it before.
inline constexpr RowSource CpuSetupPower1Enable = Cpu(0x1B);
// 15000 milliwatts become 120, at 125 milliwatts to the eighth of a watt. The word target ends at
// 65535, which is 8191875 milliwatts, so a larger Setup dword cannot be represented there.
inline constexpr RowSource CpuSetupPower1Milliwatts = CpuD(0x17);
inline constexpr RowSource CpuSetupPower1Setting = Cpu(0x1C);
inline constexpr RowSource CpuSetupPower2Enable = Cpu(0x1D);
inline constexpr RowSource CpuSetupPower2Milliwatts = CpuD(0x1E);
inline constexpr RowSource CpuSetupPower3Enable = Cpu(0x22);
inline constexpr RowSource CpuSetupPower3Milliwatts = CpuD(0x23);
inline constexpr RowSource CpuSetupPower3Setting = Cpu(0x27);
inline constexpr RowSource CpuSetupPower3Bits = Cpu(0x28);
inline constexpr RowSource CpuSetupPower3Flag = Cpu(0x29);
inline constexpr RowSource CpuSetupPower4Enable = Cpu(0x2A);
inline constexpr RowSource CpuSetupPower4Milliwatts = CpuD(0x2B);
inline constexpr RowSource CpuSetupPower4Flag = Cpu(0x2F);
inline constexpr RowSource CpuSetupPowerMgmtFlag8 = Cpu(0x30);
inline constexpr RowSource CpuSetupPowerMgmtFlag21 = Cpu(0x16);
inline constexpr RowSource CpuSetupPowerMgmtFlag22 = Cpu(0x171);
inline constexpr RowSource CpuSetupPowerMgmtFlag23 = Cpu(0x191);
inline constexpr RowSource CpuSetupPowerMgmtBits3To4 = Cpu(0x0B);
inline constexpr RowSource CpuSetupPowerMgmtBits5To6 = Cpu(0x4A);
inline constexpr RowSource CpuSetupPowerMgmtByteFlag0 = Cpu(0x0C);
inline constexpr RowSource CpuSetupPowerMgmtByteFlag2 = Cpu(0x0E);
inline constexpr RowSource CpuSetupPowerMgmtByteFlag3 = Cpu(0x0F);
inline constexpr RowSource CpuSetupPowerMgmtByteFlag4 = Cpu(0x10);
inline constexpr RowSource CpuSetupPowerMgmtByteFlag5 = Cpu(0x11);
inline constexpr RowSource CpuSetupPowerMgmtByteFlag6 = Cpu(0x12);
inline constexpr RowSource CpuSetupPowerMgmtByteSetting2 = Cpu(0x179);
inline constexpr RowSource CpuSetupPowerMgmtByteSetting3 = Cpu(0x17B);
// The step of 1 walks 0xD6 to 0xDD, and the row's condition uses the same source, so the ratios
// are judged one by one. With a maximum non-turbo ratio of 36, a Setup value of 36 or 40 is
// written, while 34 leaves that byte of the block as it was.
inline constexpr RowSource CpuSetupTurboRatioLimits = Cpu(0xD6, 1);  // eight ratios

// ---- CpuRatioBlock ----
// The ratio block holds 40 ratios; a larger count from Setup is held to that.
inline constexpr uint16_t CpuRatioArrayLength = 40;
// Sixteen bytes from 0x4C end at 0x5B, just below the power groups at 0x5C; a greater length would
// write over the first group.
inline constexpr uint16_t CpuSecondRatioArrayLength = 16;
inline constexpr uint16_t CpuRatioFlags = 0x74;  // dword
// With an efficiency ratio of 8, a first Setup ratio of 6 gives 8 here, and 40 stays 40. The copy
// of that ratio in CpuRatioRatios does not get this lower bound.
inline constexpr RowTarget CpuRatioBoundedRatio = AtByte(0x1C);  // never below the part's efficiency ratio
// A Setup count of 50 is stored as 40, in step with the number of ratios copied; a count of 0 is
// stored as 0 and copies none.
inline constexpr RowTarget CpuRatioCount = AtByte(0x1D);
// Forty bytes from 0x24 end at 0x4B, so the cap on the count keeps the copy out of the second
// array at 0x4C. A count of 12 writes 0x24 to 0x2F and leaves the other 28 ratios as they were.
inline constexpr RowTarget CpuRatioRatios = AtByte(0x24, 1);
// The sixteen are copied together once the Setup count is 17 or more; at 16 or less the block
// keeps what it had.
inline constexpr RowTarget CpuRatioSecondRatios = AtByte(0x4C, 1);
inline constexpr RowTarget CpuRatioFlag0 = AtBit(CpuRatioFlags, 0);
// Two rows share this bit under opposite conditions, so exactly one applies. If Cpu[0x45] or
// Setup[0x609] equals 1 the bit becomes 0, otherwise it follows Cpu[0x46]. Changing one condition
// means changing the other to match.
inline constexpr RowTarget CpuRatioFlag1 = AtBit(CpuRatioFlags, 1);
// Three power groups of 8 bytes from 0x5C: two setting bytes and two power values each.
inline constexpr uint16_t CpuRatioPowerGroupSize = 8;
// Group n starts at 0x5C + 8n: 0x5C, 0x64 and 0x6C. The third ends at 0x73, right before the flags
// at 0x74, so the rows' Times(3) is the most that fits.
inline constexpr RowTarget CpuRatioGroupSetting1 = AtByte(0x5C, CpuRatioPowerGroupSize);
inline constexpr RowTarget CpuRatioGroupSetting2 = AtByte(0x5D, CpuRatioPowerGroupSize);
inline constexpr RowTarget CpuRatioGroupPower1 = AtWord(0x60, CpuRatioPowerGroupSize);
inline constexpr RowTarget CpuRatioGroupPower2 = AtWord(0x62, CpuRatioPowerGroupSize);

// Setup keeps the power groups 10 bytes apart.
inline constexpr uint16_t CpuSetupPowerGroupSize = 10;
// A Setup group has its two power dwords first and its settings last, the reverse of the block:
// group 0 uses 0x5B, 0x5F, 0x63 and 0x64, group 1 uses 0x65, 0x69, 0x6D and 0x6E. Source and
// target thus step by 10 and 8 for the same index.
inline constexpr RowSource CpuSetupGroupSetting1 = Cpu(0x63, CpuSetupPowerGroupSize);
inline constexpr RowSource CpuSetupGroupSetting2 = Cpu(0x64, CpuSetupPowerGroupSize);
inline constexpr RowSource CpuSetupGroupPower1Milliwatts = CpuD(0x5B, CpuSetupPowerGroupSize);
inline constexpr RowSource CpuSetupGroupPower2Milliwatts = CpuD(0x5F, CpuSetupPowerGroupSize);
inline constexpr RowSource CpuSetupRatioCount = Cpu(0x80);
inline constexpr RowSource CpuSetupRatios = Cpu(0x81, 1);
inline constexpr RowSource CpuSetupFirstRatio = Cpu(0x81);
inline constexpr RowSource CpuSetupSecondRatios = Cpu(0xA9, 1);
inline constexpr RowSource CpuSetupRatioFlag0 = Cpu(0x45);
inline constexpr RowSource CpuSetupRatioFlag1 = Cpu(0x46);
// The one source here taken from "Setup" rather than "CpuSetup", so both buffers must be supplied
// before the rows run.
inline constexpr RowSource SetupRatioFlag1Override = Setup(0x609);  // 1 clears the flag, as Cpu[0x45] = 1 does

// ---- CpuPowerLimitBlock ----
// Two power values with their enable flags, the first with a setting; a third value that Setup
// already holds in the block's unit.
inline constexpr uint16_t CpuPowerLimitFlags = 0x1C;  // dword
inline constexpr RowTarget CpuPowerLimitPower1 = AtWord(0x20);
inline constexpr RowTarget CpuPowerLimitPower1Enable = AtBit(CpuPowerLimitFlags, 0);
// Takes the whole Setup byte between the two enable bits. Both switches at 1 and a setting of 0x1C
// give 0x239, made of 0x001, 0x038 and 0x200.
inline constexpr RowTarget CpuPowerLimitPower1Setting = AtBits(CpuPowerLimitFlags, 1, 8);
inline constexpr RowTarget CpuPowerLimitPower2 = AtWord(0x22);
inline constexpr RowTarget CpuPowerLimitPower2Enable = AtBit(CpuPowerLimitFlags, 9);
inline constexpr RowTarget CpuPowerLimitPower3 = AtWord(0x24);

inline constexpr RowSource CpuSetupLimitPower1Enable = Cpu(0x31);
inline constexpr RowSource CpuSetupLimitPower1Milliwatts = CpuD(0x32);
inline constexpr RowSource CpuSetupLimitPower1Setting = Cpu(0x36);
inline constexpr RowSource CpuSetupLimitPower2Enable = Cpu(0x37);
inline constexpr RowSource CpuSetupLimitPower2Milliwatts = CpuD(0x38);
// Copied as it stands: 200 already means 25 W. Passing it through EighthWatts would scale it down
// a second time.
inline constexpr RowSource CpuSetupLimitPower3 = CpuW(0xF8);

// ---- CpuDomainBlock ----
// Plain fields, then element 0 of the five-element domain arrays (the other elements keep their
// defaults), most of them only when Setup enables element 0.
inline constexpr uint16_t CpuDomainFlags = 0x1C;  // dword
inline constexpr RowTarget CpuDomainFlag0 = AtBit(CpuDomainFlags, 0);
inline constexpr RowTarget CpuDomainFlag3 = AtBit(CpuDomainFlags, 3);
inline constexpr RowTarget CpuDomainByte1 = AtByte(0x20);
inline constexpr RowTarget CpuDomainByte2 = AtByte(0x22);
inline constexpr RowTarget CpuDomainWord1 = AtWord(0x24);
inline constexpr RowTarget CpuDomainWord2 = AtWord(0xB4);
inline constexpr RowTarget CpuDomainWord3 = AtWord(0xB6);
// Magnitude 50 is stored as 0xFFCE when the sign byte is 1 and as 0x0032 when it is 0. A signed
// word holds positive values up to 32767; a larger magnitude would run into the sign bit.
inline constexpr RowTarget CpuDomainSignedWord = AtWord(0xB8);
inline constexpr RowTarget CpuDomainTailByte1 = AtByte(0xD8);
inline constexpr RowTarget CpuDomainTailByte2 = AtByte(0xD9);
inline constexpr RowTarget CpuDomainTailByte3 = AtByte(0xDA);
// Each array has five elements, so byte arrays lie 5 apart (0x8C, 0x91, 0x96) and word arrays 10
// apart (0x46, 0x50, 0x5A). The offsets given are those of element 0, without a step: the next
// byte, 0x97, would already be the enable of element 1.
inline constexpr RowTarget CpuDomainElementEnable = AtByte(0x96);
inline constexpr RowTarget CpuDomainElementWord1 = AtWord(0x46);
inline constexpr RowTarget CpuDomainElementWord2 = AtWord(0x50);
inline constexpr RowTarget CpuDomainElementWord3 = AtWord(0x5A);
inline constexpr RowTarget CpuDomainElementByte1 = AtByte(0x8C);
inline constexpr RowTarget CpuDomainElementByte2 = AtByte(0x91);
inline constexpr RowTarget CpuDomainElementByte3 = AtByte(0x9B);
inline constexpr RowTarget CpuDomainElementByte4 = AtByte(0xA5);
// Written as a word so that the high byte is replaced too. Over a default of 0x0120, a setting of
// 0x30 must give 0x0030; a byte write would leave 0x0130.
inline constexpr RowTarget CpuDomainElementWideByte = AtWord(0x82);  // a byte setting in a word array
inline constexpr RowTarget CpuDomainElementSignedWord = AtWord(0x64);
inline constexpr RowTarget CpuDomainElementOptionalWord1 = AtWord(0x6E);  // only a non-zero value is taken
inline constexpr RowTarget CpuDomainElementOptionalWord2 = AtWord(0x28);
// Its row tests optional word 2, not the dword itself, so the pair is written or kept together. A
// dword of 0 is still written when the word is non-zero.
inline constexpr RowTarget CpuDomainElementOptionalWord2Dword = AtDword(0xBC);  // goes with optional word 2
// Gated on its own value alone: 0 in Setup means the default stays, so this row cannot store a 0.
inline constexpr RowTarget CpuDomainElementOptionalWord3 = AtWord(0x32);  // taken even with element 0 off
inline constexpr RowTarget CpuDomainElementOptionalWord4 = AtWord(0x3C);
inline constexpr RowTarget CpuDomainElementPlainByte1 = AtByte(0xAA);  // always taken
inline constexpr RowTarget CpuDomainElementPlainByte2 = AtByte(0xAF);

inline constexpr RowSource CpuSetupDomainFlag0 = Cpu(0x169);
inline constexpr RowSource CpuSetupDomainFlag3 = Cpu(0x16C);
inline constexpr RowSource CpuSetupDomainByte1 = Cpu(0xF4);
inline constexpr RowSource CpuSetupDomainByte2 = Cpu(0x168);
inline constexpr RowSource CpuSetupDomainWord1 = CpuW(0x166);
inline constexpr RowSource CpuSetupDomainWord2 = CpuW(0x16D);
inline constexpr RowSource CpuSetupDomainWord3 = CpuW(0x16F);
inline constexpr RowSource CpuSetupDomainMagnitude = CpuW(0xF5);
// The sign is a separate byte because Setup keeps the magnitude unsigned; SignedBy needs both to
// form the word.
inline constexpr RowSource CpuSetupDomainNegative = Cpu(0xF7);  // 1: the magnitude is stored negated
inline constexpr RowSource CpuSetupDomainTailByte1 = Cpu(0x197);
inline constexpr RowSource CpuSetupDomainTailByte2 = Cpu(0x198);
inline constexpr RowSource CpuSetupDomainTailByte3 = Cpu(0x199);
inline constexpr RowSource CpuSetupElementEnable = Cpu(0xFA);
inline constexpr RowSource CpuSetupElementWord1 = CpuW(0xFF);
inline constexpr RowSource CpuSetupElementWord2 = CpuW(0x101);
inline constexpr RowSource CpuSetupElementWord3 = CpuW(0x103);
inline constexpr RowSource CpuSetupElementByte1 = Cpu(0x105);
inline constexpr RowSource CpuSetupElementByte2 = Cpu(0x106);
inline constexpr RowSource CpuSetupElementByte3 = Cpu(0x110);
inline constexpr RowSource CpuSetupElementByte4 = Cpu(0x115);
inline constexpr RowSource CpuSetupElementWideByte = Cpu(0x107);
inline constexpr RowSource CpuSetupElementMagnitude = CpuW(0x109);
// Plays the same part for element 0 as CpuSetupDomainNegative does for the plain signed word, and
// has no effect while the element is off.
inline constexpr RowSource CpuSetupElementNegative = Cpu(0x10B);
inline constexpr RowSource CpuSetupElementOptionalWord1 = CpuW(0x10C);
inline constexpr RowSource CpuSetupElementOptionalWord2 = CpuW(0x10E);
inline constexpr RowSource CpuSetupElementOptionalWord2Dword = CpuD(0x111);
inline constexpr RowSource CpuSetupElementOptionalWord3 = CpuW(0xFB);
inline constexpr RowSource CpuSetupElementOptionalWord4 = CpuW(0xFD);
inline constexpr RowSource CpuSetupElementPlainByte1 = Cpu(0x16A);
inline constexpr RowSource CpuSetupElementPlainByte2 = Cpu(0x16B);

// Any non-zero byte counts as on, not just 1. With 0, the rows that use this condition write
// nothing, the row for the enable byte included, so the block keeps its own enable value and is
// not cleared by Setup.
inline constexpr RowCondition WhenElementEnabled = When(IsNotZero(CpuSetupElementEnable));

// Each row names a block, a target and a source, then optionally a condition and a repeat count.
// Sources and conditions use Setup bytes, constants and context values, not block contents, so no
// row depends on the result of another. The order against CpuPolicyRows does matter: that table
// first stores the turbo limits of MSR 0x1AD, and these rows then replace some of them.
inline constexpr PolicyRow CpuPowerRows[] = {
    {CpuPowerMgmtBlockId, CpuPowerMgmtFlag21, CpuSetupPowerMgmtFlag21},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower2Enable, CpuSetupPower2Enable},
    {CpuRatioBlockId, CpuRatioFlag0, CpuSetupRatioFlag0},
    {CpuRatioBlockId, CpuRatioFlag1, Constant(0), WhenEither(IsEqual(CpuSetupRatioFlag0, 1), IsEqual(SetupRatioFlag1Override, 1))},
    {CpuRatioBlockId, CpuRatioFlag1, CpuSetupRatioFlag1, WhenNeither(IsEqual(CpuSetupRatioFlag0, 1), IsEqual(SetupRatioFlag1Override, 1))},
    {CpuRatioBlockId, CpuRatioGroupPower1, EighthWatts(CpuSetupGroupPower1Milliwatts), {}, Times(3)},
    {CpuRatioBlockId, CpuRatioGroupPower2, EighthWatts(CpuSetupGroupPower2Milliwatts), {}, Times(3)},
    {CpuRatioBlockId, CpuRatioGroupSetting1, CpuSetupGroupSetting1, {}, Times(3)},
    {CpuRatioBlockId, CpuRatioGroupSetting2, CpuSetupGroupSetting2, {}, Times(3)},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower1, EighthWatts(CpuSetupPower1Milliwatts), When(IsNotZero(CpuSetupPower1Enable))},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower1Setting, CpuSetupPower1Setting, When(IsNotZero(CpuSetupPower1Enable))},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower2, EighthWatts(CpuSetupPower2Milliwatts)},
    {CpuPowerMgmtBlockId, CpuPowerMgmtFlag8, CpuSetupPowerMgmtFlag8},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower3, EighthWatts(CpuSetupPower3Milliwatts), When(IsNotZero(CpuSetupPower3Enable))},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower3Setting, CpuSetupPower3Setting, When(IsNotZero(CpuSetupPower3Enable))},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower3Bits, CpuSetupPower3Bits, When(IsNotZero(CpuSetupPower3Enable))},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower3Flag, CpuSetupPower3Flag, When(IsNotZero(CpuSetupPower3Enable))},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower4, EighthWatts(CpuSetupPower4Milliwatts), When(IsNotZero(CpuSetupPower4Enable))},
    {CpuPowerMgmtBlockId, CpuPowerMgmtPower4Flag, CpuSetupPower4Flag, When(IsNotZero(CpuSetupPower4Enable))},
    {CpuPowerLimitBlockId, CpuPowerLimitPower1Enable, CpuSetupLimitPower1Enable},
    {CpuPowerLimitBlockId, CpuPowerLimitPower2Enable, CpuSetupLimitPower2Enable},
    {CpuPowerLimitBlockId, CpuPowerLimitPower1, EighthWatts(CpuSetupLimitPower1Milliwatts)},
    {CpuPowerLimitBlockId, CpuPowerLimitPower1Setting, CpuSetupLimitPower1Setting},
    {CpuPowerLimitBlockId, CpuPowerLimitPower2, EighthWatts(CpuSetupLimitPower2Milliwatts)},
    {CpuPowerMgmtBlockId, CpuPowerMgmtBits5To6, CpuSetupPowerMgmtBits5To6},
    {CpuPowerMgmtBlockId, CpuPowerMgmtBits3To4, CpuSetupPowerMgmtBits3To4},
    {CpuPowerMgmtBlockId, CpuPowerMgmtFlag22, CpuSetupPowerMgmtFlag22},
    {CpuPowerMgmtBlockId, CpuPowerMgmtByteFlag0, CpuSetupPowerMgmtByteFlag0},
    {CpuPowerMgmtBlockId, CpuPowerMgmtByteFlag2, CpuSetupPowerMgmtByteFlag2},
    {CpuPowerMgmtBlockId, CpuPowerMgmtByteFlag3, CpuSetupPowerMgmtByteFlag3},
    {CpuPowerMgmtBlockId, CpuPowerMgmtByteFlag4, CpuSetupPowerMgmtByteFlag4},
    {CpuPowerMgmtBlockId, CpuPowerMgmtByteFlag5, CpuSetupPowerMgmtByteFlag5},
    {CpuPowerMgmtBlockId, CpuPowerMgmtByteFlag6, CpuSetupPowerMgmtByteFlag6},
    {CpuPowerMgmtBlockId, CpuPowerMgmtFlag23, CpuSetupPowerMgmtFlag23},
    // The first ratio may not fall below what the part can run at.
    {CpuRatioBlockId, CpuRatioBoundedRatio, LargerOf(CpuSetupFirstRatio, Context(CpuMaxEfficiencyRatio))},
    {CpuRatioBlockId, CpuRatioCount, SmallerOf(CpuSetupRatioCount, Constant(CpuRatioArrayLength))},
    {CpuRatioBlockId, CpuRatioRatios, CpuSetupRatios, {}, UpTo(CpuSetupRatioCount, CpuRatioArrayLength)},
    {CpuRatioBlockId, CpuRatioSecondRatios, CpuSetupSecondRatios, When(IsAbove(CpuSetupRatioCount, 16)), Times(CpuSecondRatioArrayLength)},
    // A Setup turbo ratio below the part's maximum non-turbo ratio would throttle it: the part's
    // own limit from MSR 0x1AD stays.
    {CpuPowerMgmtBlockId, CpuPowerMgmtTurboRatioLimits, CpuSetupTurboRatioLimits, When(IsAtLeast(CpuSetupTurboRatioLimits, Context(CpuMaxNonTurboRatio))), Times(8)},
    {CpuPowerMgmtBlockId, CpuPowerMgmtByteSetting2, CpuSetupPowerMgmtByteSetting2},
    {CpuPowerMgmtBlockId, CpuPowerMgmtByteSetting3, CpuSetupPowerMgmtByteSetting3},
    {CpuDomainBlockId, CpuDomainByte1, CpuSetupDomainByte1},
    {CpuDomainBlockId, CpuDomainSignedWord, SignedBy(CpuSetupDomainMagnitude, CpuSetupDomainNegative)},
    {CpuPowerLimitBlockId, CpuPowerLimitPower3, CpuSetupLimitPower3},
    {CpuDomainBlockId, CpuDomainWord1, CpuSetupDomainWord1},
    {CpuDomainBlockId, CpuDomainByte2, CpuSetupDomainByte2},
    {CpuDomainBlockId, CpuDomainFlag3, CpuSetupDomainFlag3},
    {CpuDomainBlockId, CpuDomainWord2, CpuSetupDomainWord2},
    {CpuDomainBlockId, CpuDomainWord3, CpuSetupDomainWord3},

    {CpuDomainBlockId, CpuDomainElementEnable, CpuSetupElementEnable, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementWord1, CpuSetupElementWord1, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementWord2, CpuSetupElementWord2, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementWord3, CpuSetupElementWord3, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementByte1, CpuSetupElementByte1, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementByte2, CpuSetupElementByte2, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementWideByte, CpuSetupElementWideByte, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementSignedWord, SignedBy(CpuSetupElementMagnitude, CpuSetupElementNegative), WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementOptionalWord1, CpuSetupElementOptionalWord1, WhenBoth(IsNotZero(CpuSetupElementEnable), IsNotZero(CpuSetupElementOptionalWord1))},
    {CpuDomainBlockId, CpuDomainElementOptionalWord2, CpuSetupElementOptionalWord2, WhenBoth(IsNotZero(CpuSetupElementEnable), IsNotZero(CpuSetupElementOptionalWord2))},
    {CpuDomainBlockId, CpuDomainElementOptionalWord2Dword, CpuSetupElementOptionalWord2Dword, WhenBoth(IsNotZero(CpuSetupElementEnable), IsNotZero(CpuSetupElementOptionalWord2))},
    {CpuDomainBlockId, CpuDomainElementByte3, CpuSetupElementByte3, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementByte4, CpuSetupElementByte4, WhenElementEnabled},
    {CpuDomainBlockId, CpuDomainElementOptionalWord3, CpuSetupElementOptionalWord3, When(IsNotZero(CpuSetupElementOptionalWord3))},
    {CpuDomainBlockId, CpuDomainElementOptionalWord4, CpuSetupElementOptionalWord4, When(IsNotZero(CpuSetupElementOptionalWord4))},
    {CpuDomainBlockId, CpuDomainElementPlainByte1, CpuSetupElementPlainByte1},
    {CpuDomainBlockId, CpuDomainElementPlainByte2, CpuSetupElementPlainByte2},

    {CpuDomainBlockId, CpuDomainFlag0, CpuSetupDomainFlag0},
    {CpuDomainBlockId, CpuDomainTailByte1, CpuSetupDomainTailByte1},
    {CpuDomainBlockId, CpuDomainTailByte2, CpuSetupDomainTailByte2},
    {CpuDomainBlockId, CpuDomainTailByte3, CpuSetupDomainTailByte3},
};
// Checks the table at compile time against the variables and context values it may use. A row that
// needs another variable needs its mask here, and both users of the table, CpuPolicyDomain and
// UpdateCpuPowerPolicy, must then supply that variable as well.
static_assert(PolicyRowsWellFormed(CpuPowerRows, VariableMask(PolicyVariable::Cpu) | VariableMask(PolicyVariable::Setup),
                                   CpuContextCount));
