// "PchSetup" into the three per-port PCH blocks: PchRootPortBlock (eight 44-byte root-port
// entries and the block-wide settings after them, standard and second-stage rows),
// PchSeriesPortBlock (a port array whose length the PCH series decides) and PchPinPortBlock (two
// port arrays with a pin number in the low byte of each port dword). Names follow the rule of
// pch_policy_rows.h; "PchSetup" keeps the root-port settings in arrays of 24 elements indexed by
// root port, of which the eight entries of the block use the first eight.
#pragma once

#include "module/policy/pch_policy_rows.h"

// ---- PchRootPortBlock: block-wide flags ----
inline constexpr uint16_t PchRootPortFlags = 0x1C;
inline constexpr RowTarget PchRootPortFlag0 = AtBit(PchRootPortFlags, 0);
inline constexpr RowTarget PchRootPortFlag1 = AtBit(PchRootPortFlags, 1);
inline constexpr RowTarget PchRootPortFlag2 = AtBit(PchRootPortFlags, 2);
// The Setup offsets do not follow the bit order: flags 0 and 2 come from the neighbouring bytes
// 0xD6 and 0xD7, while flag 1 comes from 0x338, just past the word array that starts at 0x308.
inline constexpr RowSource PchSetupRootPortFlag0 = Pch(0xD6);
inline constexpr RowSource PchSetupRootPortFlag1 = Pch(0x338);
inline constexpr RowSource PchSetupRootPortFlag2 = Pch(0xD7);

// ---- PchRootPortBlock: per-entry fields (offsets of entry 0, entry i 0x2C * i further) ----
inline constexpr uint16_t PchRootPortEntryCount = 8;
// The per-entry targets below pass this size as their stride, which is what moves a field on from
// entry to entry. The flags of entry 7, for example, lie at 0x34 + 7 * 0x2C = 0x168.
inline constexpr uint16_t PchRootPortEntrySize = 0x2C;
// Strides count bytes, not elements, so a word array has to advance by 2 to reach the next root
// port's value.
inline constexpr uint16_t PchSetupRootPortStride = 1;       // byte arrays
inline constexpr uint16_t PchSetupRootPortWordStride = 2;   // word arrays
inline constexpr uint16_t PchRootPortEntryFlags = 0x34;
// The entry stride is built in, so a caller gives only the bit. PchRootPortEntryFlag(5) run for
// entry 2 is bit 5 at 0x34 + 2 * 0x2C = 0x8C. The entry rows write bits 0 to 17, each exactly
// once.
constexpr RowTarget PchRootPortEntryFlag(uint8_t bit) { return AtBit(PchRootPortEntryFlags, bit, PchRootPortEntrySize); }
// Set to 1 for all eight entries with no condition, so no "PchSetup" byte can leave an entry off
// through this bit.
inline constexpr RowTarget PchRootPortEntryEnable = AtBit(0x38, 0, PchRootPortEntrySize);
// Counted from 0: entry 0 holds 0 and entry 7 holds 7.
inline constexpr RowTarget PchRootPortEntryNumber = AtByte(0x3D, PchRootPortEntrySize);  // the entry's own index
inline constexpr RowTarget PchRootPortEntryByte3F = AtByte(0x3F, PchRootPortEntrySize);
inline constexpr RowTarget PchRootPortEntryByte40 = AtByte(0x40, PchRootPortEntrySize);
// Not among the main entry rows: the late entry rows fill it with the select byte.
inline constexpr RowTarget PchRootPortEntryByte41 = AtByte(0x41, PchRootPortEntrySize);
// The link-check flag that the board's root-port device check reads.
inline constexpr RowTarget PchRootPortEntryCheck = AtByte(0x43, PchRootPortEntrySize);
inline constexpr RowTarget PchRootPortEntryByte50 = AtByte(0x50, PchRootPortEntrySize);
// The highest field of an entry that the rows write. For entry 7 it lies at 0x54 + 7 * 0x2C =
// 0x188, well below the block-wide settings that start at 0x454.
inline constexpr RowTarget PchRootPortEntryWord54 = AtWord(0x54, PchRootPortEntrySize);

// Element i is the byte at offset + i. An array spans 24 bytes, so the one at 0x110 ends where the
// one at 0x128 begins. The entry rows read elements 0 to 7; an index of 24 or more would silently
// read the next setting's array.
constexpr RowSource PchSetupRootPortArray(uint32_t offset) { return Pch(offset, PchSetupRootPortStride); }
inline constexpr RowSource PchSetupRootPortByte3F = PchSetupRootPortArray(0x110);
inline constexpr RowSource PchSetupRootPortByte40 = PchSetupRootPortArray(0x278);
inline constexpr RowSource PchSetupRootPortCheck = PchSetupRootPortArray(0x248);
// The arrays are not laid out in bit order, so an offset cannot be worked out from its bit number:
// flag 0 is at 0x218, flag 1 below it at 0x200 and flag 4 at 0x230. Bits 12 and 13 have no array
// here because the entry rows write them as the constants 1 and 0.
inline constexpr RowSource PchSetupRootPortEntryFlag0 = PchSetupRootPortArray(0x218);
inline constexpr RowSource PchSetupRootPortEntryFlag1 = PchSetupRootPortArray(0x200);
inline constexpr RowSource PchSetupRootPortEntryFlag2 = PchSetupRootPortArray(0x260);
inline constexpr RowSource PchSetupRootPortEntryFlag3 = PchSetupRootPortArray(0x290);
inline constexpr RowSource PchSetupRootPortEntryFlag4 = PchSetupRootPortArray(0x230);
inline constexpr RowSource PchSetupRootPortEntryFlag5 = PchSetupRootPortArray(0x128);
inline constexpr RowSource PchSetupRootPortEntryFlag6 = PchSetupRootPortArray(0x140);
inline constexpr RowSource PchSetupRootPortEntryFlag7 = PchSetupRootPortArray(0x158);
inline constexpr RowSource PchSetupRootPortEntryFlag8 = PchSetupRootPortArray(0x170);
inline constexpr RowSource PchSetupRootPortEntryFlag9 = PchSetupRootPortArray(0x1B8);
inline constexpr RowSource PchSetupRootPortEntryFlag10 = PchSetupRootPortArray(0x1D0);
inline constexpr RowSource PchSetupRootPortEntryFlag11 = PchSetupRootPortArray(0x1E8);
// Flags 14 to 16 follow one another at 24-byte steps, but flag 17 sits before them at 0x2A8.
inline constexpr RowSource PchSetupRootPortEntryFlag14 = PchSetupRootPortArray(0x2C0);
inline constexpr RowSource PchSetupRootPortEntryFlag15 = PchSetupRootPortArray(0x2D8);
inline constexpr RowSource PchSetupRootPortEntryFlag16 = PchSetupRootPortArray(0x2F0);
inline constexpr RowSource PchSetupRootPortEntryFlag17 = PchSetupRootPortArray(0x2A8);
// Root port i uses the word at 0x308 + 2 * i, so entry 7 reads 0x316. The full array of 24 words
// ends at 0x338, where the single byte for block-wide flag 1 starts.
inline constexpr RowSource PchSetupRootPortWord54 = PchW(0x308, PchSetupRootPortWordStride);
// Non-zero marks a root port whose second-stage fields are set; its byte 0x41 takes the value too.
inline constexpr RowSource PchSetupRootPortSelect = PchSetupRootPortArray(0x35E);
// Copied for each entry whether or not its select byte is set, unlike the second-stage fields.
inline constexpr RowSource PchSetupRootPortByte50 = PchSetupRootPortArray(0x376);

// These flags exist once per block, so the rows carry no stride and no repeat and must not be run
// through a per-entry step, which would only write the same bits again.
inline constexpr PolicyRow PchRootPortBlockRows[] = {
    {PchRootPortBlockId, PchRootPortFlag0, PchSetupRootPortFlag0},
    {PchRootPortBlockId, PchRootPortFlag2, PchSetupRootPortFlag2},
    {PchRootPortBlockId, PchRootPortFlag1, PchSetupRootPortFlag1},
};

// Run once per entry, entry 0 first.
inline constexpr PolicyRow PchRootPortEntryRows[] = {
    {PchRootPortBlockId, PchRootPortEntryFlag(13), Constant(0)},
    {PchRootPortBlockId, PchRootPortEntryFlag(12), Constant(1)},
    {PchRootPortBlockId, PchRootPortEntryNumber, Counting(0)},
    {PchRootPortBlockId, PchRootPortEntryEnable, Constant(1)},
    {PchRootPortBlockId, PchRootPortEntryByte3F, PchSetupRootPortByte3F},
    {PchRootPortBlockId, PchRootPortEntryByte40, PchSetupRootPortByte40},
    {PchRootPortBlockId, PchRootPortEntryCheck, PchSetupRootPortCheck},
    {PchRootPortBlockId, PchRootPortEntryFlag(3), PchSetupRootPortEntryFlag3},
    {PchRootPortBlockId, PchRootPortEntryFlag(17), PchSetupRootPortEntryFlag17},
    {PchRootPortBlockId, PchRootPortEntryFlag(14), PchSetupRootPortEntryFlag14},
    {PchRootPortBlockId, PchRootPortEntryFlag(15), PchSetupRootPortEntryFlag15},
    {PchRootPortBlockId, PchRootPortEntryFlag(16), PchSetupRootPortEntryFlag16},
    {PchRootPortBlockId, PchRootPortEntryFlag(1), PchSetupRootPortEntryFlag1},
    {PchRootPortBlockId, PchRootPortEntryFlag(0), PchSetupRootPortEntryFlag0},
    {PchRootPortBlockId, PchRootPortEntryFlag(4), PchSetupRootPortEntryFlag4},
    {PchRootPortBlockId, PchRootPortEntryFlag(5), PchSetupRootPortEntryFlag5},
    {PchRootPortBlockId, PchRootPortEntryFlag(6), PchSetupRootPortEntryFlag6},
    {PchRootPortBlockId, PchRootPortEntryFlag(7), PchSetupRootPortEntryFlag7},
    {PchRootPortBlockId, PchRootPortEntryFlag(8), PchSetupRootPortEntryFlag8},
    {PchRootPortBlockId, PchRootPortEntryFlag(9), PchSetupRootPortEntryFlag9},
    {PchRootPortBlockId, PchRootPortEntryFlag(10), PchSetupRootPortEntryFlag10},
    {PchRootPortBlockId, PchRootPortEntryFlag(11), PchSetupRootPortEntryFlag11},
    {PchRootPortBlockId, PchRootPortEntryFlag(2), PchSetupRootPortEntryFlag2},
    {PchRootPortBlockId, PchRootPortEntryWord54, PchSetupRootPortWord54},
};

// Both rows are unconditional and, like the other entry rows, run once per entry. An unselected
// port therefore gets 0 in byte 0x41. The second stage tests the "PchSetup" byte itself rather
// than this copy, so its choice does not depend on these rows having run.
inline constexpr PolicyRow PchRootPortLateEntryRows[] = {
    {PchRootPortBlockId, PchRootPortEntryByte41, PchSetupRootPortSelect},
    {PchRootPortBlockId, PchRootPortEntryByte50, PchSetupRootPortByte50},
};

// ---- PchRootPortBlock: block-wide settings after the entries ----
inline constexpr RowTarget PchRootPortByte454 = AtByte(0x454);
inline constexpr RowTarget PchRootPortByte455 = AtByte(0x455);
inline constexpr RowTarget PchRootPortByte457 = AtByte(0x457);
// Follows the dword list directly: 0x4A8 + 11 * 4 = 0x4D4. A twelfth list element would overwrite
// this setting.
inline constexpr RowTarget PchRootPortDword4D4 = AtDword(0x4D4);
inline constexpr RowTarget PchRootPortDword4D8 = AtDword(0x4D8);
inline constexpr RowTarget PchRootPortByte4E0 = AtByte(0x4E0);
inline constexpr RowTarget PchRootPortByte4E1 = AtByte(0x4E1);  // second stage
inline constexpr RowTarget PchRootPortByte4E2 = AtByte(0x4E2);  // second stage
// Ten pairs of dwords from 0x458, written pair by pair; then eleven dwords from 0x4A8.
inline constexpr uint16_t PchRootPortPairCount = 10;
inline constexpr uint16_t PchRootPortPairSize = 8;
// Ten pairs of 8 bytes fill 0x458 to 0x4A7, so the list at 0x4A8 starts right behind them. Raising
// the pair count would run into the list.
inline constexpr RowTarget PchRootPortPairFirst = AtDword(0x458, PchRootPortPairSize);
inline constexpr RowTarget PchRootPortPairSecond = AtDword(0x45C, PchRootPortPairSize);
inline constexpr uint16_t PchRootPortListCount = 11;
// The stride of 4 is the size of one dword, which makes the elements contiguous; the last of the
// eleven is at 0x4A8 + 10 * 4 = 0x4D0.
inline constexpr RowTarget PchRootPortList = AtDword(0x4A8, 4);

inline constexpr RowSource PchSetupRootPortByte4E0 = Pch(0x339);
inline constexpr RowSource PchSetupRootPortByte454 = Pch(0x33A);
inline constexpr RowSource PchSetupRootPortByte455 = Pch(0x33B);
inline constexpr RowSource PchSetupRootPortDword4D4 = Pch(0x33C);  // a byte, zero-extended
// Also a single byte widened to a dword, so the upper three bytes of the target become 0.
inline constexpr RowSource PchSetupRootPortDword4D8 = Pch(0x33D);
inline constexpr RowSource PchSetupRootPortByte457 = Pch(0x33E);
// Source and target advance at different rates, 1 byte against 8. Pair 3 takes its first dword at
// 0x470 from 0x342 and its second at 0x474 from 0x34C.
inline constexpr RowSource PchSetupRootPortPairFirst = Pch(0x33F, 1);  // ten bytes, zero-extended
inline constexpr RowSource PchSetupRootPortPairSecond = Pch(0x349, 1);
// The two ten-byte arrays and this one are packed: 0x33F + 10 = 0x349, 0x349 + 10 = 0x353, and
// 0x353 + 11 = 0x35E, where the select bytes begin. A count raised on the block side alone would
// read another setting's bytes.
inline constexpr RowSource PchSetupRootPortList = Pch(0x353, 1);      // eleven bytes, zero-extended
inline constexpr RowSource PchSetupRootPortByte4E1 = Pch(0xD4);
inline constexpr RowSource PchSetupRootPortByte4E2 = Pch(0xD5);

inline constexpr PolicyRow PchRootPortSettingRows[] = {
    {PchRootPortBlockId, PchRootPortByte4E0, PchSetupRootPortByte4E0},
    {PchRootPortBlockId, PchRootPortByte454, PchSetupRootPortByte454},
    {PchRootPortBlockId, PchRootPortByte455, PchSetupRootPortByte455},
    {PchRootPortBlockId, PchRootPortDword4D4, PchSetupRootPortDword4D4},
    {PchRootPortBlockId, PchRootPortDword4D8, PchSetupRootPortDword4D8},
    {PchRootPortBlockId, PchRootPortByte457, PchSetupRootPortByte457},
};
// Run once per pair.
inline constexpr PolicyRow PchRootPortPairRows[] = {
    {PchRootPortBlockId, PchRootPortPairFirst, PchSetupRootPortPairFirst},
    {PchRootPortBlockId, PchRootPortPairSecond, PchSetupRootPortPairSecond},
};
// The repeat sits in the row itself, so this table runs once. The pair table instead leaves the
// repeat to its step, because its two rows have to alternate.
inline constexpr PolicyRow PchRootPortListRows[] = {
    {PchRootPortBlockId, PchRootPortList, PchSetupRootPortList, {}, Times(PchRootPortListCount)},
};

// ---- PchRootPortBlock: second stage ----
inline constexpr RowTarget PchRootPortEntryDword44 = AtDword(0x44, PchRootPortEntrySize);
// The second-stage fields are contiguous within an entry: the dword at 0x44, then bytes 0x48 and
// 0x49, the word at 0x4A, bytes 0x4C and 0x4D and the word at 0x4E. They end just before byte
// 0x50, which the late entry rows write.
inline constexpr RowTarget PchRootPortEntryByte48 = AtByte(0x48, PchRootPortEntrySize);
inline constexpr RowTarget PchRootPortEntryByte49 = AtByte(0x49, PchRootPortEntrySize);
inline constexpr RowTarget PchRootPortEntryWord4A = AtWord(0x4A, PchRootPortEntrySize);
inline constexpr RowTarget PchRootPortEntryByte4C = AtByte(0x4C, PchRootPortEntrySize);
inline constexpr RowTarget PchRootPortEntryByte4D = AtByte(0x4D, PchRootPortEntrySize);
inline constexpr RowTarget PchRootPortEntryWord4E = AtWord(0x4E, PchRootPortEntrySize);
// The series-3 value of dword 0x44; other series keep the silicon code's.
inline constexpr uint32_t PchRootPortSeries3Dword44 = 0x10031003;
// The four byte arrays follow the select and byte 0x50 arrays at the same 24-byte spacing; the two
// word arrays come after them and take 48 bytes each.
inline constexpr RowSource PchSetupRootPortByte48 = PchSetupRootPortArray(0x38E);
inline constexpr RowSource PchSetupRootPortByte49 = PchSetupRootPortArray(0x3A6);
inline constexpr RowSource PchSetupRootPortByte4C = PchSetupRootPortArray(0x3BE);
inline constexpr RowSource PchSetupRootPortByte4D = PchSetupRootPortArray(0x3D6);
// Entry i reads the word at 0x3EE + 2 * i. The array's 24 words end at 0x41E, where the words for
// 0x4E start.
inline constexpr RowSource PchSetupRootPortWord4A = PchW(0x3EE, PchSetupRootPortWordStride);
inline constexpr RowSource PchSetupRootPortWord4E = PchW(0x41E, PchSetupRootPortWordStride);
// The source has a stride, so the test is made anew for each entry: entry 3 looks at 0x35E + 3 =
// 0x361. Outside a per-entry run it would not stand for the port being written.
inline constexpr RowTest RootPortSelected = IsNotZero(PchSetupRootPortSelect);

// These two rows have no condition. When "PchSetup" cannot be read and the stage runs on zeros,
// they still store 0 in both bytes, while the entry rows below find every select byte 0 and write
// nothing.
inline constexpr PolicyRow PchRootPortStage2Rows[] = {
    {PchRootPortBlockId, PchRootPortByte4E1, PchSetupRootPortByte4E1},
    {PchRootPortBlockId, PchRootPortByte4E2, PchSetupRootPortByte4E2},
};
// Run once per entry; an entry whose select byte is 0 keeps every second-stage field.
inline constexpr PolicyRow PchRootPortStage2EntryRows[] = {
    {PchRootPortBlockId, PchRootPortEntryDword44, Constant(PchRootPortSeries3Dword44), WhenBoth(RootPortSelected, OnSeries3)},
    {PchRootPortBlockId, PchRootPortEntryByte48, PchSetupRootPortByte48, When(RootPortSelected)},
    {PchRootPortBlockId, PchRootPortEntryByte49, PchSetupRootPortByte49, When(RootPortSelected)},
    {PchRootPortBlockId, PchRootPortEntryByte4C, PchSetupRootPortByte4C, When(RootPortSelected)},
    {PchRootPortBlockId, PchRootPortEntryByte4D, PchSetupRootPortByte4D, When(RootPortSelected)},
    {PchRootPortBlockId, PchRootPortEntryWord4A, PchSetupRootPortWord4A, When(RootPortSelected)},
    {PchRootPortBlockId, PchRootPortEntryWord4E, PchSetupRootPortWord4E, When(RootPortSelected)},
};

// ---- PchSeriesPortBlock ----
// The port array at 0x28 has room for eight ports; the series decides how many are written (two
// on series 3, none otherwise), and "PchSetup" keeps eight elements per setting.
inline constexpr uint16_t PchSeriesPortArrayLength = 8;
// Eight ports of 4 bytes fill 0x28 to 0x47, and the flag dword at 0x48 follows at once. Writing a
// ninth port would therefore overwrite those flags.
inline constexpr uint16_t PchSeriesPortSize = 4;
inline constexpr uint16_t PchSeriesPortFlags = 0x48;  // dword
inline constexpr uint16_t PchSeriesPorts = 0x28;
// Port 1, for example, is the dword at 0x2C. The standard rows write bits 0, 1 and 3 to 7 through
// this helper; they leave bit 2 of a port as it was.
constexpr RowTarget PchSeriesPortBit(uint8_t bit) { return AtBit(PchSeriesPorts, bit, PchSeriesPortSize); }
inline constexpr RowTarget PchSeriesPortSettingBits8To11 = AtBits(PchSeriesPorts, 8, 11, PchSeriesPortSize);
// Ten bits hold values up to 1023, more than a byte can carry, so the "PchSetup" source is a word
// array. The four bits below hold at most 15 and come from bytes.
inline constexpr RowTarget PchSeriesPortSettingBits12To21 = AtBits(PchSeriesPorts, 12, 21, PchSeriesPortSize);
inline constexpr RowTarget PchSeriesByte1C = AtByte(0x1C);
// The standard rows use the matching "PchSetup" byte only as a condition for port bit 0 and do not
// store it here.
inline constexpr RowTarget PchSeriesByte1D = AtByte(0x1D);  // second stage
inline constexpr RowTarget PchSeriesByte1E = AtByte(0x1E);
inline constexpr RowTarget PchSeriesByte1F = AtByte(0x1F);
// Filled from dynamic setting 58 through the context, not from "PchSetup", so the context value
// has to be read before the rows run.
inline constexpr RowTarget PchSeriesPortSwitch = AtByte(0x21);
inline constexpr RowTarget PchSeriesByte22 = AtByte(0x22);
inline constexpr RowTarget PchSeriesByte23 = AtByte(0x23);
inline constexpr RowTarget PchSeriesByte24 = AtByte(0x24);
constexpr RowTarget PchSeriesFlag(uint8_t bit) { return AtBit(PchSeriesPortFlags, bit); }
// Takes the lower bit of the pair: 19 gives bits 19 to 20. It can be at most 30, or the upper bit
// would fall outside the dword.
constexpr RowTarget PchSeriesFlagPair(uint8_t low) { return AtBits(PchSeriesPortFlags, low, low + 1); }

inline constexpr RowSource PchSetupSeriesByte1C = Pch(0x47);
inline constexpr RowSource PchSetupSeriesByte1D = Pch(0x93);  // also forces bit 0 of every written port
inline constexpr RowSource PchSetupSeriesByte1E = Pch(0x92);
inline constexpr RowSource PchSetupSeriesByte22 = Pch(0x91);
inline constexpr RowSource PchSetupSeriesByte23 = Pch(0x49);
inline constexpr RowSource PchSetupSeriesByte24 = Pch(0x48);
// Each byte array has eight elements, one per port the block has room for, even though fewer ports
// are written. Port 1 takes its bit 0 from 0x4B.
inline constexpr RowSource PchSetupSeriesPortBit0 = Pch(0x4A, 1);
inline constexpr RowSource PchSetupSeriesPortBit1 = Pch(0x52, 1);
// Bits 3 and 4 are stored in reverse order in "PchSetup": 0x6A feeds bit 3 and 0x62 feeds bit 4.
inline constexpr RowSource PchSetupSeriesPortBit3 = Pch(0x6A, 1);
inline constexpr RowSource PchSetupSeriesPortBit4 = Pch(0x62, 1);
inline constexpr RowSource PchSetupSeriesPortBit5 = Pch(0x72, 1);
inline constexpr RowSource PchSetupSeriesPortBit6 = Pch(0x94, 1);
inline constexpr RowSource PchSetupSeriesPortBit7 = Pch(0x9C, 1);
inline constexpr RowSource PchSetupSeriesPortSettingBits8To11 = Pch(0xB4, 1);
// Port i reads the word at 0xA4 + 2 * i. Eight words end at 0xB4, where the byte array for bits 8
// to 11 begins.
inline constexpr RowSource PchSetupSeriesPortSettingBits12To21 = PchW(0xA4, 2);
// The offsets 0x643 to 0x64F are packed but not in bit order. Bits 16 to 17 and 18 come from 0x648
// and 0x649, ahead of bits 8 to 9 at 0x64A, so check each mapping on its own.
inline constexpr RowSource PchSetupSeriesFlag18 = Pch(0x649);
inline constexpr RowSource PchSetupSeriesFlag21 = Pch(0x64F);
inline constexpr RowSource PchSetupSeriesFlag22 = Pch(0x643);
inline constexpr RowSource PchSetupSeriesFlagBits0To1 = Pch(0x644);
inline constexpr RowSource PchSetupSeriesFlagBits2To3 = Pch(0x645);
inline constexpr RowSource PchSetupSeriesFlagBits4To5 = Pch(0x646);
inline constexpr RowSource PchSetupSeriesFlagBits6To7 = Pch(0x647);
inline constexpr RowSource PchSetupSeriesFlagBits8To9 = Pch(0x64A);
inline constexpr RowSource PchSetupSeriesFlagBits10To11 = Pch(0x64B);
inline constexpr RowSource PchSetupSeriesFlagBits12To13 = Pch(0x64C);
inline constexpr RowSource PchSetupSeriesFlagBits14To15 = Pch(0x64D);
inline constexpr RowSource PchSetupSeriesFlagBits16To17 = Pch(0x648);
inline constexpr RowSource PchSetupSeriesFlagBits19To20 = Pch(0x64E);

// Each per-port row runs for ports 0 .. PchSeriesPortCount - 1. Every row writes its own bits of
// its own port, so running them row by row leaves what running them port by port would.
inline constexpr RowRepeat EverySeriesPort = UpTo(Context(PchContextSeriesPortCount), PchSeriesPortArrayLength);

// Only the rows with a repeat depend on the PCH series. With a port count of 0 they write nothing,
// while the block-wide bytes and the flag dword are still set. The two rows for port bit 0 test
// the same byte for non-zero and zero, so exactly one applies: a non-zero 0x93 turns the bit on
// for each written port, even where its own byte from 0x4A on is 0. The flag rows together cover
// bits 0 to 22 and leave the higher bits alone.
inline constexpr PolicyRow PchSeriesPortRows[] = {
    {PchSeriesPortBlockId, PchSeriesByte1C, PchSetupSeriesByte1C},
    {PchSeriesPortBlockId, PchSeriesByte24, PchSetupSeriesByte24},
    {PchSeriesPortBlockId, PchSeriesByte1F, Constant(1)},

    {PchSeriesPortBlockId, PchSeriesPortBit(0), Constant(1), When(IsNotZero(PchSetupSeriesByte1D)), EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortBit(0), PchSetupSeriesPortBit0, When(IsEqual(PchSetupSeriesByte1D, 0)), EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortBit(1), PchSetupSeriesPortBit1, {}, EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortBit(4), PchSetupSeriesPortBit4, {}, EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortBit(3), PchSetupSeriesPortBit3, {}, EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortBit(6), PchSetupSeriesPortBit6, {}, EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortBit(7), PchSetupSeriesPortBit7, {}, EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortSettingBits8To11, PchSetupSeriesPortSettingBits8To11, {}, EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortSettingBits12To21, PchSetupSeriesPortSettingBits12To21, {}, EverySeriesPort},
    {PchSeriesPortBlockId, PchSeriesPortBit(5), PchSetupSeriesPortBit5, {}, EverySeriesPort},

    {PchSeriesPortBlockId, PchSeriesByte23, PchSetupSeriesByte23},
    {PchSeriesPortBlockId, PchSeriesByte1E, PchSetupSeriesByte1E},
    {PchSeriesPortBlockId, PchSeriesByte22, PchSetupSeriesByte22},
    {PchSeriesPortBlockId, PchSeriesPortSwitch, Context(PchContextPortSwitch)},
    {PchSeriesPortBlockId, PchSeriesFlag(22), PchSetupSeriesFlag22},
    {PchSeriesPortBlockId, PchSeriesFlag(21), PchSetupSeriesFlag21},
    {PchSeriesPortBlockId, PchSeriesFlagPair(19), PchSetupSeriesFlagBits19To20},
    {PchSeriesPortBlockId, PchSeriesFlagPair(14), PchSetupSeriesFlagBits14To15},
    {PchSeriesPortBlockId, PchSeriesFlagPair(12), PchSetupSeriesFlagBits12To13},
    {PchSeriesPortBlockId, PchSeriesFlagPair(10), PchSetupSeriesFlagBits10To11},
    {PchSeriesPortBlockId, PchSeriesFlagPair(8), PchSetupSeriesFlagBits8To9},
    {PchSeriesPortBlockId, PchSeriesFlag(18), PchSetupSeriesFlag18},
    {PchSeriesPortBlockId, PchSeriesFlagPair(16), PchSetupSeriesFlagBits16To17},
    {PchSeriesPortBlockId, PchSeriesFlagPair(6), PchSetupSeriesFlagBits6To7},
    {PchSeriesPortBlockId, PchSeriesFlagPair(4), PchSetupSeriesFlagBits4To5},
    {PchSeriesPortBlockId, PchSeriesFlagPair(2), PchSetupSeriesFlagBits2To3},
    {PchSeriesPortBlockId, PchSeriesFlagPair(0), PchSetupSeriesFlagBits0To1},
};

// ---- PchPinPortBlock ----
// Eight ports from 0x2C and six from 0x6C, one dword each; the low byte is the port's pin number,
// which the board's pin tables may set, bit 8 says whether the port is used.
inline constexpr uint16_t PchPinPortFlags = 0x1C;
// The first array ends at 0x2C + 8 * 4 = 0x4C and the second starts at 0x6C, so the two are not
// adjacent and cannot be walked as one run of fourteen ports.
inline constexpr uint16_t PchPinPortSize = 4;
inline constexpr uint16_t PchPinFirstPorts = 0x2C;
inline constexpr uint16_t PchPinFirstPortCount = 8;
inline constexpr uint16_t PchPinSecondPorts = 0x6C;
inline constexpr uint16_t PchPinSecondPortCount = 6;
inline constexpr RowTarget PchPinPortFlag1 = AtBit(PchPinPortFlags, 1);
// The standard rows do not touch this flag, so it keeps its earlier value until the second stage.
inline constexpr RowTarget PchPinPortFlag2 = AtBit(PchPinPortFlags, 2);  // second stage
// Bit 8 is the lowest bit of the port's second byte, so setting it does not disturb the pin number
// in the low byte. For port 3 it lies in the dword at 0x2C + 3 * 4 = 0x38.
inline constexpr RowTarget PchPinFirstPortUsed = AtBit(PchPinFirstPorts, 8, PchPinPortSize);
inline constexpr RowTarget PchPinSecondPortUsed = AtBit(PchPinSecondPorts, 8, PchPinPortSize);
inline constexpr RowTarget PchPinPortFlag94 = AtBit(0x94, 0);

inline constexpr RowSource PchSetupPinPortFlag1Off = Pch(0x0B);  // non-zero clears flag 1 whatever 0x42 says
inline constexpr RowSource PchSetupPinPortFlag1 = Pch(0x42);
inline constexpr RowSource PchSetupPinPortFlag2 = Pch(0x43);
// One byte per port: the first array reads 0x28 to 0x2F and the second 0x38 to 0x3D. Both pass
// through NonZeroAsOne because the target is a single bit; a stored 2 counts as used, although its
// own lowest bit is 0.
inline constexpr RowSource PchSetupPinFirstPortUsed = Pch(0x28, 1);
inline constexpr RowSource PchSetupPinSecondPortUsed = Pch(0x38, 1);
inline constexpr RowSource PchSetupPinPortFlag94 = Pch(0x46);

// The first two rows test the same byte for opposite outcomes, so flag 1 is written exactly once.
// The port rows change only the used bits; pin numbers come from the board's tables and not from
// "PchSetup".
inline constexpr PolicyRow PchPinPortRows[] = {
    {PchPinPortBlockId, PchPinPortFlag1, Constant(0), When(IsNotZero(PchSetupPinPortFlag1Off))},
    {PchPinPortBlockId, PchPinPortFlag1, PchSetupPinPortFlag1, When(IsEqual(PchSetupPinPortFlag1Off, 0))},
    {PchPinPortBlockId, PchPinFirstPortUsed, NonZeroAsOne(PchSetupPinFirstPortUsed), {}, Times(PchPinFirstPortCount)},
    {PchPinPortBlockId, PchPinSecondPortUsed, NonZeroAsOne(PchSetupPinSecondPortUsed), {}, Times(PchPinSecondPortCount)},
    {PchPinPortBlockId, PchPinPortFlag94, NonZeroAsOne(PchSetupPinPortFlag94)},
};

// The board's pin tables: a count byte, then one pin byte per port. Only pins below 0x10 and 0xFF
// (no pin) are taken; any other byte leaves that port's pin as it was.
inline constexpr uint32_t PchPinTable1Token = 130;
inline constexpr uint32_t PchPinTable2Token = 206;
// The limit is exclusive: 0x0F is still taken and 0x10 is not. 0xFF lies above it, so it needs its
// own comparison or it would be dropped with the other large values.
inline constexpr uint8_t PchPinLimit = 0x10;
inline constexpr uint8_t PchPinNone = 0xFF;

// These checks run at compile time against the variables and the number of context values the rows
// may use. A table run per entry is checked with its entry count, which has to match the count its
// step uses.
static_assert(PolicyRowsWellFormed(PchRootPortBlockRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormedForEach(PchRootPortEntryRows, PchRootPortEntryCount, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormedForEach(PchRootPortLateEntryRows, PchRootPortEntryCount, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchRootPortSettingRows, PchRowVariables, PchContextCount));
// Checked with ten pairs rather than eight entries, since this table steps over the pairs.
static_assert(PolicyRowsWellFormedForEach(PchRootPortPairRows, PchRootPortPairCount, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchRootPortListRows, PchRowVariables, PchContextCount));
// The second stage reads only "PchSetup" and supplies one context value, so its tables get
// narrower limits than the rest: the Pch mask alone and a context count of 0 + 1 = 1. A new
// second-stage row that needs another variable or context value requires the stage's own lists to
// be extended as well as these limits.
static_assert(PolicyRowsWellFormed(PchRootPortStage2Rows, VariableMask(PolicyVariable::Pch), PchContextSeries3 + 1));
static_assert(PolicyRowsWellFormedForEach(PchRootPortStage2EntryRows, PchRootPortEntryCount, VariableMask(PolicyVariable::Pch),
                                          PchContextSeries3 + 1));
static_assert(PolicyRowsWellFormed(PchSeriesPortRows, PchRowVariables, PchContextCount));
static_assert(PolicyRowsWellFormed(PchPinPortRows, PchRowVariables, PchContextCount));
