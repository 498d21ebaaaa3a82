// "CpuSetup" into the per-thread memory and feature blocks at the second stage of the CPU update.
// Names follow the rule of cpu_policy_rows.h.
#pragma once

#include "module/policy/policy_rows.h"

// ---- CpuPerThreadMemoryBlock ----
inline constexpr uint16_t CpuPerThreadFlags = 0x1C;  // dword
// These three are plain offsets rather than row targets, so a row has to wrap them, as
// CpuPerThreadRows does with AtDword. Together they fill bytes 0x20 to 0x2B without a gap,
// directly after the flag dword at 0x1C.
inline constexpr uint16_t CpuPerThreadRegionAddress = 0x20;  // 64 bits: low dword, then high dword
// Low half plus 4. The two halves are cleared by separate rows, so a 64-bit address takes two
// dword writes to this block.
inline constexpr uint16_t CpuPerThreadRegionAddressHigh = 0x24;
inline constexpr uint16_t CpuPerThreadRegionSize = 0x28;  // dword, bytes
// The seven flags share one dword but are filled from three tables: 4 and 5 by CpuPerThreadRows, 0
// to 3 by CpuPerThreadFlagRows and 6 by CpuFeatureRows. The dword is complete only once all three
// have been applied.
inline constexpr RowTarget CpuPerThreadFlag0 = AtBit(CpuPerThreadFlags, 0);
inline constexpr RowTarget CpuPerThreadFlag1 = AtBit(CpuPerThreadFlags, 1);
inline constexpr RowTarget CpuPerThreadFlag2 = AtBit(CpuPerThreadFlags, 2);
inline constexpr RowTarget CpuPerThreadFlag3 = AtBit(CpuPerThreadFlags, 3);
inline constexpr RowTarget CpuPerThreadFlag4 = AtBit(CpuPerThreadFlags, 4);
inline constexpr RowTarget CpuPerThreadFlag5 = AtBit(CpuPerThreadFlags, 5);
inline constexpr RowTarget CpuPerThreadFlag6 = AtBit(CpuPerThreadFlags, 6);

// Source and target are paired by the number in their names, not by offset: flag 2 comes from 0xBC
// and flag 3 from 0xBB, so putting the offsets in ascending order would swap settings.
inline constexpr RowSource CpuSetupPerThreadFlag0 = Cpu(0xBF);
inline constexpr RowSource CpuSetupPerThreadFlag1 = Cpu(0xC0);
inline constexpr RowSource CpuSetupPerThreadFlag2 = Cpu(0xBC);
inline constexpr RowSource CpuSetupPerThreadFlag3 = Cpu(0xBB);
// Flags 4, 5 and 6 are not adjacent bytes: 0xEF between the first two is the region shift, which
// code reads by offset and no row copies.
inline constexpr RowSource CpuSetupPerThreadFlag4 = Cpu(0xEE);
inline constexpr RowSource CpuSetupPerThreadFlag5 = Cpu(0xF0);
// Read by the first row of CpuFeatureRows, not by the two per-thread tables.
inline constexpr RowSource CpuSetupPerThreadFlag6 = Cpu(0xF2);
// Each logical processor gets 2^shift pages; 16 or more reserves nothing.
inline constexpr UINTN CpuSetupPerThreadRegionShiftOffset = 0xEF;
// The byte that dynamic setting 218 takes.
inline constexpr UINTN CpuSetupDynamicSetting218Offset = 0xED;

// The region fields are cleared before the region is reserved, so a failed or skipped reservation
// leaves no stale address for the consumer.
inline constexpr PolicyRow CpuPerThreadRows[] = {
    {CpuPerThreadMemoryBlockId, CpuPerThreadFlag4, CpuSetupPerThreadFlag4},
    {CpuPerThreadMemoryBlockId, CpuPerThreadFlag5, CpuSetupPerThreadFlag5},
    {CpuPerThreadMemoryBlockId, AtDword(CpuPerThreadRegionAddress), Constant(0)},
    {CpuPerThreadMemoryBlockId, AtDword(CpuPerThreadRegionAddressHigh), Constant(0)},
    {CpuPerThreadMemoryBlockId, AtDword(CpuPerThreadRegionSize), Constant(0)},
};

// Fills bits 0 to 3 only. The region fields are absent on purpose: the clearing rows are in
// CpuPerThreadRows, so applying this table leaves an address and size already stored there alone.
inline constexpr PolicyRow CpuPerThreadFlagRows[] = {
    {CpuPerThreadMemoryBlockId, CpuPerThreadFlag3, CpuSetupPerThreadFlag3},
    {CpuPerThreadMemoryBlockId, CpuPerThreadFlag2, CpuSetupPerThreadFlag2},
    {CpuPerThreadMemoryBlockId, CpuPerThreadFlag0, CpuSetupPerThreadFlag0},
    {CpuPerThreadMemoryBlockId, CpuPerThreadFlag1, CpuSetupPerThreadFlag1},
};

// ---- CpuFeatureBlock ----
inline constexpr uint16_t CpuFeatureFlags = 0x1C;  // dword
// The offset equals CpuPerThreadFlags, but the dword is in another block; the block id in each row
// tells them apart. Of its bits, the feature rows write 0 to 11 and 19 to 31, the group rows 12 to
// 14, 17 and 18. Bits 15 and 16 have no row here.
inline constexpr RowTarget CpuFeatureFlag0 = AtBit(CpuFeatureFlags, 0);
inline constexpr RowTarget CpuFeatureFlag1 = AtBit(CpuFeatureFlags, 1);
inline constexpr RowTarget CpuFeatureFlag2 = AtBit(CpuFeatureFlags, 2);
inline constexpr RowTarget CpuFeatureFlag3 = AtBit(CpuFeatureFlags, 3);
inline constexpr RowTarget CpuFeatureFlag4 = AtBit(CpuFeatureFlags, 4);
inline constexpr RowTarget CpuFeatureFlag5 = AtBit(CpuFeatureFlags, 5);
inline constexpr RowTarget CpuFeatureFlag6 = AtBit(CpuFeatureFlags, 6);
inline constexpr RowTarget CpuFeatureFlag7 = AtBit(CpuFeatureFlags, 7);
inline constexpr RowTarget CpuFeatureFlag8 = AtBit(CpuFeatureFlags, 8);
inline constexpr RowTarget CpuFeatureFlag9 = AtBit(CpuFeatureFlags, 9);
inline constexpr RowTarget CpuFeatureFlag11 = AtBit(CpuFeatureFlags, 11);
inline constexpr RowTarget CpuFeatureFlag19 = AtBit(CpuFeatureFlags, 19);
inline constexpr RowTarget CpuFeatureFlag20 = AtBit(CpuFeatureFlags, 20);
inline constexpr RowTarget CpuFeatureFlag21 = AtBit(CpuFeatureFlags, 21);
inline constexpr RowTarget CpuFeatureFlag22 = AtBit(CpuFeatureFlags, 22);
inline constexpr RowTarget CpuFeatureFlag23 = AtBit(CpuFeatureFlags, 23);
// Flag 10 as the feature rows leave it enables the feature group below.
inline constexpr RowTarget CpuFeatureGroupEnable = AtBit(CpuFeatureFlags, 10);
// Mask for testing the enable in the whole flag dword: LowBit is 10, so 1 << 10 gives 0x400.
// Deriving it from the target keeps the test and the row on the same bit if the flag moves.
inline constexpr uint32_t CpuFeatureGroupEnableBit = 1u << CpuFeatureGroupEnable.LowBit;
// 0x1C + 3, which in little-endian order is bits 24 to 31. It therefore overlaps none of the
// single-bit flags, the highest of which is 23.
inline constexpr RowTarget CpuFeatureTopByte = AtByte(0x1F);  // the flag dword's top byte as a whole
// The numbers do not follow the layout: dword 1 lies behind the group's dwords, dword 2 between
// the group's words and dwords.
inline constexpr RowTarget CpuFeatureDword1 = AtDword(0x4C);
inline constexpr RowTarget CpuFeatureDword2 = AtDword(0x2C);
// Same dword as the feature flags, so these must stay single-bit writes; a wider target here would
// overwrite what CpuFeatureRows stored.
inline constexpr RowTarget CpuFeatureGroupFlag12 = AtBit(CpuFeatureFlags, 12);
inline constexpr RowTarget CpuFeatureGroupFlag13 = AtBit(CpuFeatureFlags, 13);
inline constexpr RowTarget CpuFeatureGroupFlag14 = AtBit(CpuFeatureFlags, 14);
inline constexpr RowTarget CpuFeatureGroupFlag17 = AtBit(CpuFeatureFlags, 17);
inline constexpr RowTarget CpuFeatureGroupFlag18 = AtBit(CpuFeatureFlags, 18);
// Five dwords in a row, 0x34 to 0x47.
inline constexpr RowTarget CpuFeatureGroupDword1 = AtDword(0x34);
inline constexpr RowTarget CpuFeatureGroupDword2 = AtDword(0x38);
inline constexpr RowTarget CpuFeatureGroupDword3 = AtDword(0x3C);
inline constexpr RowTarget CpuFeatureGroupDword4 = AtDword(0x40);
inline constexpr RowTarget CpuFeatureGroupDword5 = AtDword(0x44);
// Five words in a row, 0x20 to 0x29, directly after the flag dword.
inline constexpr RowTarget CpuFeatureGroupWord1 = AtWord(0x20);
inline constexpr RowTarget CpuFeatureGroupWord2 = AtWord(0x22);
inline constexpr RowTarget CpuFeatureGroupWord3 = AtWord(0x24);
inline constexpr RowTarget CpuFeatureGroupWord4 = AtWord(0x26);
inline constexpr RowTarget CpuFeatureGroupWord5 = AtWord(0x28);

inline constexpr RowSource CpuSetupFeatureFlag0 = Cpu(0x9);
inline constexpr RowSource CpuSetupFeatureFlag1 = Cpu(0x3C);
inline constexpr RowSource CpuSetupFeatureFlag2 = Cpu(0x12F);
inline constexpr RowSource CpuSetupFeatureFlag3 = Cpu(0x79);
inline constexpr RowSource CpuSetupFeatureFlag4 = Cpu(0x7A);
inline constexpr RowSource CpuSetupFeatureFlag5 = Cpu(0x7B);
inline constexpr RowSource CpuSetupFeatureFlag6 = Cpu(0x7E);
inline constexpr RowSource CpuSetupFeatureFlag7 = Cpu(0x7C);
inline constexpr RowSource CpuSetupFeatureFlag8 = Cpu(0x15F);
inline constexpr RowSource CpuSetupFeatureFlag9 = Cpu(0x42);
inline constexpr RowSource CpuSetupFeatureFlag11 = Cpu(0x43);
inline constexpr RowSource CpuSetupFeatureFlag19 = Cpu(0x3D);
inline constexpr RowSource CpuSetupFeatureFlag20 = Cpu(0x47);
inline constexpr RowSource CpuSetupFeatureFlag21 = Cpu(0x48);
inline constexpr RowSource CpuSetupFeatureFlag22 = Cpu(0x7D);
inline constexpr RowSource CpuSetupFeatureFlag23 = Cpu(0xA);
inline constexpr RowSource CpuSetupFeatureGroupEnable = Cpu(0x14);
// The byte lands whole in the top byte of the flags: a setting of 0x03 sets bits 24 and 25 of the
// dword.
inline constexpr RowSource CpuSetupFeatureTopByte = Cpu(0x44);
inline constexpr RowSource CpuSetupFeatureDword1 = Cpu(0x49);  // a byte, zero-extended
// Also a single byte going into a dword, so a setting of 0x80 is stored as 0x00000080.
inline constexpr RowSource CpuSetupFeatureDword2 = Cpu(0x4B);
inline constexpr RowSource CpuSetupFeatureGroupFlag12 = Cpu(0x15);
inline constexpr RowSource CpuSetupFeatureGroupFlag13 = Cpu(0x3E);
inline constexpr RowSource CpuSetupFeatureGroupFlag14 = Cpu(0x3F);
inline constexpr RowSource CpuSetupFeatureGroupFlag17 = Cpu(0x40);
inline constexpr RowSource CpuSetupFeatureGroupFlag18 = Cpu(0x41);
inline constexpr RowSource CpuSetupFeatureGroupDword1 = Cpu(0x4C);  // bytes, zero-extended
inline constexpr RowSource CpuSetupFeatureGroupDword2 = Cpu(0x4D);
inline constexpr RowSource CpuSetupFeatureGroupDword3 = Cpu(0x4E);
inline constexpr RowSource CpuSetupFeatureGroupDword4 = Cpu(0x4F);
inline constexpr RowSource CpuSetupFeatureGroupDword5 = Cpu(0x50);
// CpuW takes two bytes, hence the step of 2 and the odd offsets: word 1 is bytes 0x51 and 0x52,
// word 5 ends at 0x5A. Cpu here would lose the high byte.
inline constexpr RowSource CpuSetupFeatureGroupWord1 = CpuW(0x51);
inline constexpr RowSource CpuSetupFeatureGroupWord2 = CpuW(0x53);
inline constexpr RowSource CpuSetupFeatureGroupWord3 = CpuW(0x55);
inline constexpr RowSource CpuSetupFeatureGroupWord4 = CpuW(0x57);
inline constexpr RowSource CpuSetupFeatureGroupWord5 = CpuW(0x59);

// The first row writes the per-thread block, so this table needs both blocks at hand. No two rows
// share a target bit, so their order does not affect the result, but the table as a whole has to
// come before the enable flag is tested for the group.
inline constexpr PolicyRow CpuFeatureRows[] = {
    {CpuPerThreadMemoryBlockId, CpuPerThreadFlag6, CpuSetupPerThreadFlag6},
    {CpuFeatureBlockId, CpuFeatureFlag21, CpuSetupFeatureFlag21},
    {CpuFeatureBlockId, CpuFeatureDword1, CpuSetupFeatureDword1},
    {CpuFeatureBlockId, CpuFeatureGroupEnable, CpuSetupFeatureGroupEnable},
    {CpuFeatureBlockId, CpuFeatureFlag0, CpuSetupFeatureFlag0},
    {CpuFeatureBlockId, CpuFeatureFlag1, CpuSetupFeatureFlag1},
    {CpuFeatureBlockId, CpuFeatureFlag19, CpuSetupFeatureFlag19},
    {CpuFeatureBlockId, CpuFeatureFlag20, CpuSetupFeatureFlag20},
    {CpuFeatureBlockId, CpuFeatureFlag11, CpuSetupFeatureFlag11},
    {CpuFeatureBlockId, CpuFeatureFlag22, CpuSetupFeatureFlag22},
    {CpuFeatureBlockId, CpuFeatureFlag4, CpuSetupFeatureFlag4},
    {CpuFeatureBlockId, CpuFeatureFlag5, CpuSetupFeatureFlag5},
    {CpuFeatureBlockId, CpuFeatureFlag7, CpuSetupFeatureFlag7},
    {CpuFeatureBlockId, CpuFeatureFlag6, CpuSetupFeatureFlag6},
    {CpuFeatureBlockId, CpuFeatureFlag8, CpuSetupFeatureFlag8},
    {CpuFeatureBlockId, CpuFeatureFlag3, CpuSetupFeatureFlag3},
    {CpuFeatureBlockId, CpuFeatureFlag9, CpuSetupFeatureFlag9},
    {CpuFeatureBlockId, CpuFeatureTopByte, CpuSetupFeatureTopByte},
    {CpuFeatureBlockId, CpuFeatureFlag2, CpuSetupFeatureFlag2},
    {CpuFeatureBlockId, CpuFeatureFlag23, CpuSetupFeatureFlag23},
    {CpuFeatureBlockId, CpuFeatureDword2, CpuSetupFeatureDword2},
};

// The rows carry no condition of their own: whoever applies the table must test
// CpuFeatureGroupEnableBit first. When it is skipped, these fields keep what the block already
// held. No row here touches bit 10, so applying the group cannot change its own enable.
inline constexpr PolicyRow CpuFeatureGroupRows[] = {
    {CpuFeatureBlockId, CpuFeatureGroupFlag12, CpuSetupFeatureGroupFlag12},
    {CpuFeatureBlockId, CpuFeatureGroupFlag13, CpuSetupFeatureGroupFlag13},
    {CpuFeatureBlockId, CpuFeatureGroupFlag14, CpuSetupFeatureGroupFlag14},
    {CpuFeatureBlockId, CpuFeatureGroupFlag17, CpuSetupFeatureGroupFlag17},
    {CpuFeatureBlockId, CpuFeatureGroupFlag18, CpuSetupFeatureGroupFlag18},
    {CpuFeatureBlockId, CpuFeatureGroupDword1, CpuSetupFeatureGroupDword1},
    {CpuFeatureBlockId, CpuFeatureGroupDword2, CpuSetupFeatureGroupDword2},
    {CpuFeatureBlockId, CpuFeatureGroupWord1, CpuSetupFeatureGroupWord1},
    {CpuFeatureBlockId, CpuFeatureGroupWord2, CpuSetupFeatureGroupWord2},
    {CpuFeatureBlockId, CpuFeatureGroupDword3, CpuSetupFeatureGroupDword3},
    {CpuFeatureBlockId, CpuFeatureGroupDword4, CpuSetupFeatureGroupDword4},
    {CpuFeatureBlockId, CpuFeatureGroupDword5, CpuSetupFeatureGroupDword5},
    {CpuFeatureBlockId, CpuFeatureGroupWord3, CpuSetupFeatureGroupWord3},
    {CpuFeatureBlockId, CpuFeatureGroupWord4, CpuSetupFeatureGroupWord4},
    {CpuFeatureBlockId, CpuFeatureGroupWord5, CpuSetupFeatureGroupWord5},
};

// Checked at compile time. The mask names the variable the rows read; the Constant(0) rows need no
// bit in it. A row with a source in another variable needs that variable added to the mask.
static_assert(PolicyRowsWellFormed(CpuPerThreadRows, VariableMask(PolicyVariable::Cpu)));
static_assert(PolicyRowsWellFormed(CpuPerThreadFlagRows, VariableMask(PolicyVariable::Cpu)));
// The row for the other block changes nothing here, since its source is in the same variable.
static_assert(PolicyRowsWellFormed(CpuFeatureRows, VariableMask(PolicyVariable::Cpu)));
static_assert(PolicyRowsWellFormed(CpuFeatureGroupRows, VariableMask(PolicyVariable::Cpu)));
