// UpdatePchPolicy: every group of PCH rows from its Setup byte to its block field (switch, series-
// port, flag-set, port summary, root-port, strap, mask-value, mode, interrupt, pad-select, general,
// levels, pin-port, eMMC, tuning and pad-pair rows), with the dynamic settings and hardware probes
// they compare with.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "module/policy/pch_policy.h"
#include "policy_fixture.h"

namespace {

using policy_test::FixtureOptions;
using policy_test::PolicyPlatform;

// Untouched block bytes read back as 0x5C here: SeriesPort2NotWritten presets nothing and expects
// Fill4 whole. MaskBits38 sets the low eleven bits over the same pattern, so 0x5C5C5C5C becomes
// 0x5C5C5FFF. A row whose expected bits happen to equal the pattern needs a preset to prove that
// anything was written.
constexpr uint32_t Fill4 = 0x5C5C5C5C;
constexpr uint32_t Fill2 = 0x5C5C;

using Write = policy_test::VariableWrite;
// Offsets count bytes from the start of the variable. Per-port byte arrays step by one, so 0x290 +
// 3 is the byte that root-port entry 3 reads.
constexpr Write P8(uint32_t offset, uint32_t value) { return {PolicyVariable::Pch, offset, 1, value}; }
// Per-port word arrays step by two: 0x308 + 14 is the word of root-port entry 7. Fields narrower
// than the word truncate it, as in MaskValueElevenBits, where 0xFFFF keeps eleven bits and, moved
// up by five, reads 0xFFE0.
constexpr Write P16(uint32_t offset, uint32_t value) { return {PolicyVariable::Pch, offset, 2, value}; }
// The rows for byte 0x6C use it as separate bits: 1 turns pad dword 0x68 from 0x1746CC08 to
// 0x3743CC0C, and 2 turns dword 0x6C from 0x1746AC09 to 0x3743AC0D. Byte 0x3A is translated
// instead of copied: 5 arrives as 3 in bits 2-4, which is 0x0C.
constexpr Write S8(uint32_t offset, uint32_t value) { return {PolicyVariable::Setup, offset, 1, value}; }
// Used by the throttle rows. Byte 0x168 has to be 1 together with a choice byte, 0x16A or 0x16B:
// 0x168 alone leaves bit 0 of Levels 0x2C clear, and so do both choice bytes without 0x168.
constexpr Write Sa8(uint32_t offset, uint32_t value) { return {PolicyVariable::Sa, offset, 1, value}; }

using Preset = policy_test::BlockPreset;

// What the board around the update holds besides the variables.
struct Board {
  // Token and value pairs. Where a field picks one of several settings, the row gives each token a
  // different value, so that a wrong pick shows: with 247 set to 0x13, pad-select entry 3 must
  // read 0x13 and not a neighbour's 0x12 or 0x14.
  std::vector<std::pair<uint32_t, uint64_t>> Pcds = {};
  // Compared as a whole value and not as a bit: 4 forces bit 10 of General 0x24 although Setup
  // byte 0x11 is 0, while 5, which also has bit 2 set, does not.
  uint8_t HostBridgeFc = 0;
  // Bit 13 is the one that counts once the pre-memory flag is clear: 0x2000 with Setup byte 0x1C
  // at 1 sets bit 2 of the strap dword, 0xDFFF, which lacks just that bit, clears it, and 0xFFFF
  // with the Setup byte at 0 clears it too. An empty optional maps no register, which differs from
  // mapping a zero.
  std::optional<uint16_t> StrapRegister = std::nullopt;  // the word at 0xFE010004
  // When false, the update fills the large pad entry 0, so dword 0x84 reads 0x27040215. When true,
  // those pads are skipped and the fill pattern stays.
  bool Function14Fn3 = false;                            // a function answers at 0:0x14:3
};

// One row: inputs, then the single field they must reach. A row passes when the field, cut down to
// Mask, equals Expected, so an Expected bit outside Mask can never match. Rows are filled by
// position, which means a new member belongs at the end and needs a default, as Presets and Around
// have.
struct PchCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* Label;
  // Lists just the bytes that matter to the row. An empty list is still a case of its own: the
  // variables exist, and the field shows what the update writes for zeros or by constant.
  std::vector<Write> Writes;
  const EFI_GUID* Block;
  uint16_t Offset;
  // In bytes, read little-endian. RootPortEntry0Bytes3FAnd40 covers two byte fields with one width
  // of 2: 0x21 at 0x3F and 0x43 at 0x40 read as 0x4321.
  unsigned Width;
  // A full mask also checks that neighbouring bits survive; a narrow one limits the row to the
  // bits its writes decide, since other fields of the same dword may change as well.
  uint32_t Mask;
  // Given after shifting, in the field's own position. PortSummaryBits1To8 stores 0x81 and expects
  // 0x81 << 1 = 0x102. In SeriesPort0AllFields, 0x5C7FFA77 holds byte 0xA in bits 8-11, the word
  // 0x0FFF cut to 0x7FF from bit 12 up, and the untouched 0x5C on top.
  uint32_t Expected;
  // Whole dwords put in place before the update, mostly the opposite of the expected result.
  // RootPortEntryFlagsFromZeroSetup starts from 0xABC3EFFF, where bits 0-17 are set except bit 12,
  // and must end as 0xABC01000: every low bit flipped, the upper part kept. The block may also be
  // another one than the row checks, as with the pre-memory flag of the strap rows.
  std::vector<Preset> Presets = {};
  Board Around = {};
};

// Found by GoogleTest through argument-dependent lookup. Without it a failing row would be printed
// as a dump of the struct's raw bytes.
void PrintTo(const PchCase& c, std::ostream* os) { *os << c.Label; }

// These short names hold addresses only; the GUID behind one is read when a test body dereferences
// it, not while the table is being built.
const EFI_GUID* const RootPort = &PchRootPortBlockGuid;
const EFI_GUID* const General = &PchGeneralBlockGuid;
const EFI_GUID* const SeriesPort = &PchSeriesPortBlockGuid;
const EFI_GUID* const FlagSet = &PchFlagSetBlockGuid;
const EFI_GUID* const PinPort = &PchPinPortBlockGuid;
const EFI_GUID* const PadSelect = &PchPadSelectBlockGuid;
const EFI_GUID* const Levels = &PchLevelsBlockGuid;
const EFI_GUID* const MaskValue = &PchMaskValueBlockGuid;
const EFI_GUID* const Strap = &PchStrapBlockGuid;
const EFI_GUID* const Mode = &PchModeBlockGuid;

// Address of a field in root-port entry i, counted from zero, where offset is the field's place in
// entry 0 and entries are 0x2C bytes apart. Entry(5, 0x3D) is 0x3D + 0xDC = 0x119. Nothing checks
// i, and the sum has to fit in 16 bits.
constexpr uint16_t Entry(unsigned i, uint16_t offset) { return static_cast<uint16_t>(offset + 0x2C * i); }

// Conditions get a row for each side, such as a flag set and cleared, or a selector in and out of
// range: byte 0x08 at 2 marks the second large pad entry, while 0 and 4 mark none and leave 0x5C
// in the upper byte. When adding a row, list every byte its masked bits depend on, because the
// unnamed ones count as zero.
const PchCase PchCases[] = {
    // Switch blocks.
    {"SwitchAFlags", {P8(0x12, 1), P8(0x67D, 1)}, &PchSwitchBlockAGuid, 0x1C, 4, 0x3, 0x3},
    {"SwitchBClearsBit0", {}, &PchSwitchBlockBGuid, 0x1C, 4, 0xFFFFFFFF, 0xFFFFFFFE, {{&PchSwitchBlockBGuid, 0x1C, 0xFFFFFFFF}}},
    {"SwitchCSetsBit0", {}, &PchSwitchBlockCGuid, 0x1C, 4, 0x3, 0x1},
    {"SwitchCBit1", {P8(0x1B, 1)}, &PchSwitchBlockCGuid, 0x1C, 4, 0x3, 0x3},
    {"SwitchDBit0", {P8(0x46B, 1)}, &PchSwitchBlockDGuid, 0x1C, 4, 0x1, 0x1},
    {"SwitchEBit0", {P8(0x603, 1)}, &PchSwitchBlockEGuid, 0x1C, 4, 0x1, 0x1},
    {"SwitchFBits0And2", {P8(0x653, 1), P8(0x654, 0)}, &PchSwitchBlockFGuid, 0x1C, 4, 0x5, 0x1},
    // Port summary: bits 1-8 take the whole byte.
    {"PortSummaryBits1To8", {P8(0x466, 0x81)}, &PchPortSummaryBlockGuid, 0x1C, 4, 0x1FF, 0x102},
    // Series ports: two ports on series 3.
    {"SeriesByte1C", {P8(0x47, 0x12)}, SeriesPort, 0x1C, 1, 0xFF, 0x12},
    {"SeriesByte1FIsOne", {}, SeriesPort, 0x1F, 1, 0xFF, 0x01},
    {"SeriesByte22", {P8(0x91, 0x33)}, SeriesPort, 0x22, 1, 0xFF, 0x33},
    {"SeriesByte24", {P8(0x48, 0x44)}, SeriesPort, 0x24, 1, 0xFF, 0x44},
    {"SeriesByte21FromSetting58", {}, SeriesPort, 0x21, 1, 0xFF, 0x01, {}, {{{58, 1}}}},
    {"SeriesByte21Cleared", {}, SeriesPort, 0x21, 1, 0xFF, 0x00, {}, {{{58, 0}}}},
    {"SeriesPort0AllFields",
     {P8(0x4A, 1), P8(0x52, 1), P8(0x62, 1), P8(0x6A, 0), P8(0x94, 1), P8(0x9C, 0), P8(0xB4, 0xA), P16(0xA4, 0x0FFF), P8(0x72, 1)},
     SeriesPort, 0x28, 4, 0xFFFFFFFF, 0x5C7FFA77},
    {"Series93ForcesBit0OfEveryPort", {P8(0x93, 1), P8(0x4B, 0)}, SeriesPort, 0x2C, 4, 0x1, 0x1},
    {"SeriesPort1FromItsOwnBytes", {P8(0x4B, 1), P8(0xB5, 3)}, SeriesPort, 0x2C, 4, 0xF01, 0x301},
    {"SeriesPort2NotWritten", {P8(0x4C, 1), P8(0x54, 1), P8(0xB6, 3)}, SeriesPort, 0x30, 4, 0xFFFFFFFF, Fill4},
    {"SeriesFlagBits19To20", {P8(0x64E, 3), P8(0x643, 1), P8(0x644, 2)}, SeriesPort, 0x48, 4, 0x580003, 0x580002},
    {"SeriesFlagPairsKeepLowBits", {P8(0x64A, 6), P8(0x648, 1)}, SeriesPort, 0x48, 4, 0x30300, 0x10200},
    // Flag set.
    {"FlagSetBits0To5", {P8(0x82, 1), P8(0x83, 0), P8(0x84, 1), P8(0x85, 0), P8(0x86, 1), P8(0x87, 0)}, FlagSet, 0x1C, 4, 0x3F, 0x15},
    {"FlagSetBits6To7", {P8(0x8C, 2)}, FlagSet, 0x1C, 4, 0xC0, 0x80},
    {"FlagSetBits8To14", {P8(0x88, 1), P8(0x89, 0), P8(0x8A, 1), P8(0x8B, 0), P8(0x8F, 1), P8(0x90, 0)}, FlagSet, 0x1C, 4, 0x6F00, 0x2500},
    {"FlagSetGroupsCleared", {P8(0x47, 1), P8(0x48, 1)}, FlagSet, 0x28, 4, 0xFFFFFFFF, 0xFFFFFFFE, {{FlagSet, 0x28, 0xFFFFFFFF}}},
    {"FlagSetGroupsKeptFor1And2", {P8(0x47, 1), P8(0x48, 2)}, FlagSet, 0x20, 4, 0xFFFFFFFF, 0xFFFFFFFF, {{FlagSet, 0x20, 0xFFFFFFFF}}},
    // Root ports.
    {"RootPortBlockFlags", {P8(0xD6, 1), P8(0xD7, 0), P8(0x338, 1)}, RootPort, 0x1C, 4, 0x7, 0x3},
    {"RootPortEntryNumber", {}, RootPort, Entry(5, 0x3D), 1, 0xFF, 5},
    {"RootPortEntryEnable", {}, RootPort, Entry(0, 0x38), 4, 0x1, 0x1},
    // From all-zero Setup only bit 12 of the entry flags is set; bits above 17 keep the preset.
    {"RootPortEntryFlagsFromZeroSetup", {}, RootPort, Entry(4, 0x34), 4, 0xFFFFFFFF, 0xABC01000, {{RootPort, Entry(4, 0x34), 0xABC3EFFF}}},
    {"RootPortEntry3Bit3", {P8(0x290 + 3, 1)}, RootPort, Entry(3, 0x34), 4, 0x8, 0x8},
    {"RootPortEntry6Bit17", {P8(0x2A8 + 6, 1)}, RootPort, Entry(6, 0x34), 4, 0x20000, 0x20000},
    {"RootPortEntry2Bits0And1", {P8(0x218 + 2, 1), P8(0x200 + 2, 0)}, RootPort, Entry(2, 0x34), 4, 0x3, 0x1},
    {"RootPortEntry7Word54", {P16(0x308 + 14, 0xBEEF)}, RootPort, Entry(7, 0x54), 2, 0xFFFF, 0xBEEF},
    {"RootPortEntry2Byte41", {P8(0x35E + 2, 7)}, RootPort, Entry(2, 0x41), 1, 0xFF, 7},
    {"RootPortEntry4Byte50", {P8(0x376 + 4, 9)}, RootPort, Entry(4, 0x50), 1, 0xFF, 9},
    {"RootPortEntry1Check", {P8(0x248 + 1, 1)}, RootPort, Entry(1, 0x43), 1, 0xFF, 1},
    {"RootPortEntry0Bytes3FAnd40", {P8(0x110, 0x21), P8(0x278, 0x43)}, RootPort, Entry(0, 0x3F), 2, 0xFFFF, 0x4321},
    {"RootPortFirstPairDword", {P8(0x33F, 0x80)}, RootPort, 0x458, 4, 0xFFFFFFFF, 0x80},
    {"RootPortLastPairSecondDword", {P8(0x349 + 9, 0x99)}, RootPort, 0x4A4, 4, 0xFFFFFFFF, 0x99},
    {"RootPortLastListDword", {P8(0x353 + 10, 0x42)}, RootPort, 0x4D0, 4, 0xFFFFFFFF, 0x42},
    {"RootPortDword4D4ZeroExtended", {P8(0x33C, 0xFF)}, RootPort, 0x4D4, 4, 0xFFFFFFFF, 0xFF},
    {"RootPortBytes454And455", {P8(0x33A, 1), P8(0x33B, 2)}, RootPort, 0x454, 2, 0xFFFF, 0x0201},
    {"RootPortByte4E0", {P8(0x339, 0x3C)}, RootPort, 0x4E0, 1, 0xFF, 0x3C},
    // Strap: the default pre-memory flag is 1.
    {"StrapFlagForcesBit2", {P8(0x1C, 0), P8(0x1D, 1)}, Strap, 0x1C, 4, 0xC, 0xC, {{Strap, 0x1C, 0}}, {.StrapRegister = 0}},
    {"StrapFromSetupWithRegisterBit", {P8(0x1C, 1)}, Strap, 0x1C, 4, 0x4, 0x4,
     {{Strap, 0x1C, 0}, {&PreMemFeatureBlockGuid, 0x24, 0}}, {.StrapRegister = 0x2000}},
    {"StrapSetupZeroWithRegisterBit", {P8(0x1C, 0)}, Strap, 0x1C, 4, 0x4, 0x0,
     {{Strap, 0x1C, 0xFFFFFFFF}, {&PreMemFeatureBlockGuid, 0x24, 0}}, {.StrapRegister = 0xFFFF}},
    {"StrapClearedWithoutRegisterBit", {P8(0x1C, 1)}, Strap, 0x1C, 4, 0x4, 0x0,
     {{Strap, 0x1C, 0xFFFFFFFF}, {&PreMemFeatureBlockGuid, 0x24, 0}}, {.StrapRegister = 0xDFFF}},
    {"StrapFlagIsBit0Only", {P8(0x1C, 1)}, Strap, 0x1C, 4, 0x4, 0x4,
     {{Strap, 0x1C, 0}, {&PreMemFeatureBlockGuid, 0x24, 0xFFFFFFFE}}, {.StrapRegister = 0x2000}},
    // Mask-value groups.
    {"MaskFromElements", {P8(0x65E, 1), P8(0x65F, 0), P8(0x660, 1), P8(0x661, 1), P8(0x662, 0)}, MaskValue, 0x1C, 4, 0xFFFF, 0x000D},
    {"MaskElementTwoAtFourFallsOutside", {P8(0x662, 2), P16(0x66E, 1)}, MaskValue, 0x1C, 4, 0x3F, 0x20},
    {"MaskElementThreeSetsTwoBits", {P8(0x663, 3)}, MaskValue, 0x24, 4, 0x1F, 0x03},
    {"MaskValueElevenBits", {P16(0x671, 0xFFFF)}, MaskValue, 0x24, 4, 0xFFFF, 0xFFE0},
    {"MaskGroupByte", {P8(0x673, 0xAB)}, MaskValue, 0x2E, 1, 0xFF, 0xAB},
    {"MaskBytes34To36", {P8(0x678, 1), P8(0x677, 2), P8(0x676, 3)}, MaskValue, 0x34, 4, 0xFFFFFF, 0x030201},
    {"MaskBits38", {P16(0x679, 0xFFFF)}, MaskValue, 0x38, 4, 0xFFFFFFFF, (Fill4 & ~0x7FFu) | 0x7FF},
    {"MaskFlag3C", {P8(0x67B, 1)}, MaskValue, 0x3C, 4, 0x1, 0x1},
    // Mode: mode 1 keeps bit 2.
    {"ModeOneKeepsBit2", {P8(0x5FC, 1)}, Mode, 0x1C, 4, 0x6, 0x6, {{Mode, 0x1C, 0x4}}},
    {"ModeTwo", {P8(0x5FC, 2)}, Mode, 0x1C, 4, 0x6, 0x4, {{Mode, 0x1C, 0x2}}},
    {"ModeOtherClearsBoth", {P8(0x5FC, 3)}, Mode, 0x1C, 4, 0x6, 0x0, {{Mode, 0x1C, 0x6}}},
    {"ModeBit0", {P8(0x5FB, 1)}, Mode, 0x1C, 4, 0x1, 0x1},
    // Interrupt block.
    {"InterruptByte220", {P8(0x62B, 0x33)}, &PchInterruptBlockGuid, 0x220, 1, 0xFF, 0x33},
    // Pad select.
    {"PadSmallByte0", {P8(0x612, 1), P8(0x613, 2), P8(0x614, 3)}, PadSelect, 0x24, 1, 0xFF, 2},
    {"PadSmallBytes2And3", {P8(0x604, 0x11), P8(0x605, 0x22)}, PadSelect, 0x1E, 2, 0xFFFF, 0x2211},
    {"PadSmallEntry1Byte2IsZero", {P8(0x606, 7), P8(0x607, 8)}, PadSelect, 0x26, 2, 0xFFFF, 0x0800},
    {"PadSmallEntry2", {P8(0x608, 5), P8(0x609, 6)}, PadSelect, 0x2E, 2, 0xFFFF, 0x0605},
    {"PadMiddleByte0", {P8(0x628, 0x44)}, PadSelect, 0x70, 1, 0xFF, 0x44},
    {"PadMiddleByte1FromSettings", {}, PadSelect, 0x35 + 12 * 3, 1, 0xFF, 0x13,
     {}, {{{200, 0x10}, {73, 0x11}, {281, 0x12}, {247, 0x13}, {183, 0x14}, {6, 0x15}}}},
    {"PadMiddleLastFromSetting6", {}, PadSelect, 0x35 + 12 * 5, 1, 0xFF, 0x15,
     {}, {{{200, 0x10}, {73, 0x11}, {281, 0x12}, {247, 0x13}, {183, 0x14}, {6, 0x15}}}},
    {"PadEntry4FirstPadAlternate", {S8(0x6C, 1)}, PadSelect, 0x68, 4, 0xFFFFFFFF, 0x3743CC0C},
    {"PadEntry4FirstPad", {S8(0x6C, 0)}, PadSelect, 0x68, 4, 0xFFFFFFFF, 0x1746CC08},
    {"PadEntry4SecondPadAlternate", {S8(0x6C, 2)}, PadSelect, 0x6C, 4, 0xFFFFFFFF, 0x3743AC0D},
    {"PadEntry4SecondPad", {}, PadSelect, 0x6C, 4, 0xFFFFFFFF, 0x1746AC09},
    {"PadLargeEntry2Byte0", {P8(0x61F, 0x66)}, PadSelect, 0x83 + 56, 1, 0xFF, 0x66},
    {"PadLargeEntry1Bytes13And14", {P8(0x621, 0x12), P8(0x61B, 0x34)}, PadSelect, 0x96 + 28, 2, 0xFFFF, 0x3412},
    {"PadLargeEntry0PadsWithoutFunction", {}, PadSelect, 0x84, 4, 0xFFFFFFFF, 0x27040215},
    {"PadLargeEntry0LastPad", {}, PadSelect, 0x90, 4, 0xFFFFFFFF, 0x27043217},
    {"PadLargeEntry0PadsKeptWithFunction", {}, PadSelect, 0x84, 4, 0xFFFFFFFF, Fill4, {}, {.Function14Fn3 = true}},
    {"PadSelectedEntryGetsTwoAndOne", {P8(0x08, 2), P8(0x618, 9)}, PadSelect, 0xB0, 2, 0xFFFF, 0x0102},
    {"PadSelectedFirstEntry", {P8(0x08, 1), P8(0x617, 9)}, PadSelect, 0x94, 2, 0xFFFF, 0x0102},
    {"PadSelectNoneForZero", {P8(0x08, 0), P8(0x618, 9)}, PadSelect, 0xB0, 2, 0xFFFF, 0x5C09},
    {"PadSelectNoneForFour", {P8(0x08, 4), P8(0x619, 9)}, PadSelect, 0xCC, 2, 0xFFFF, 0x5C09},
    // General.
    {"GeneralSettingLowFourBits", {P8(0x04, 0x1F)}, General, 0x20, 4, 0xF, 0xF},
    {"GeneralFlags", {P8(0x0C, 1), P8(0x0E, 0), P8(0x0F, 1), P8(0x05, 0)}, General, 0x1C, 4, 0x3A, 0x12},
    {"GeneralSetup3AFiveGivesThree", {S8(0x3A, 5)}, General, 0x24, 4, 0x1C, 0x0C},
    {"GeneralSetup3AZeroClears", {S8(0x3A, 0)}, General, 0x24, 4, 0x1C, 0x00},
    {"GeneralConstantBits", {}, General, 0x24, 4, 0xA100, 0x2100},
    {"GeneralFeature1And6", {P8(0x0D, 1), P8(0x06, 1)}, General, 0x24, 4, 0x42, 0x42},
    {"GeneralBit10FromSetupWithoutHostByte", {P8(0x11, 0)}, General, 0x24, 4, 0x400, 0x000},
    {"GeneralBit10ForcedByHostByte", {P8(0x11, 0)}, General, 0x24, 4, 0x400, 0x400, {}, {.HostBridgeFc = 4}},
    {"GeneralBit10HostByteMustBeFour", {P8(0x11, 0)}, General, 0x24, 4, 0x400, 0x000, {}, {.HostBridgeFc = 5}},
    {"GeneralBit11FromSetting277", {}, General, 0x24, 4, 0x800, 0x000, {}, {{{277, 0}}}},
    {"GeneralBit11Set", {}, General, 0x24, 4, 0x800, 0x800, {}, {{{277, 1}}}},
    {"GeneralHighFeatures", {P8(0x65B, 1), P8(0x45, 1), P8(0x67C, 0), P8(0x25, 1), P8(0x26, 0)}, General, 0x24, 4, 0x334000, 0x114000},
    {"GeneralByte2D", {P8(0x23, 0x77)}, General, 0x2D, 1, 0xFF, 0x77},
    // Levels and the throttle condition.
    {"ThrottleOn", {Sa8(0x168, 1), Sa8(0x16B, 1)}, Levels, 0x2C, 4, 0x1, 0x1},
    {"ThrottleFlags30", {Sa8(0x168, 1), Sa8(0x16A, 1)}, Levels, 0x30, 4, 0x7, 0x6, {}, {{{62, 0}, {147, 1}}}},
    {"ThrottleFlags34", {Sa8(0x168, 1), Sa8(0x16A, 1)}, Levels, 0x34, 4, 0x7, 0x3, {}, {{{62, 0}, {147, 1}}}},
    {"NoThrottleWithoutChoice", {Sa8(0x168, 1)}, Levels, 0x2C, 4, 0x1, 0x0, {{Levels, 0x2C, 0xFFFFFFFF}}},
    {"NoThrottleWithoutEnable", {Sa8(0x16A, 1), Sa8(0x16B, 1)}, Levels, 0x2C, 4, 0x1, 0x0, {{Levels, 0x2C, 0xFFFFFFFF}}},
    {"NoThrottleFlags30", {Sa8(0x168, 0)}, Levels, 0x30, 4, 0x7, 0x7, {}, {{{62, 0}, {147, 0}}}},
    {"LevelsFlag1C", {}, Levels, 0x1C, 4, 0x1, 0x1, {}, {{{214, 1}}}},
    {"LevelNineBits", {P16(0x634, 0x3FF)}, Levels, 0x20, 4, 0x1FF, 0x1FF},
    {"LevelTopOfThree", {P16(0x638, 0x155), P8(0x5FD, 1)}, Levels, 0x20, 4, 0x87FC0000, 0x85540000},
    {"LevelFlags27To30", {P8(0x633, 1), P8(0x63C, 0), P8(0x63B, 1), P8(0x63A, 0)}, Levels, 0x20, 4, 0x78000000, 0x50000000},
    {"LevelFields28", {P8(0x641, 7), P8(0x63E, 2), P8(0x642, 1), P8(0x63D, 0)}, Levels, 0x28, 4, 0xFFF03, 0xE0201},
    // Pin ports.
    {"PinFlag1ClearedBy0B", {P8(0x0B, 1), P8(0x42, 1)}, PinPort, 0x1C, 4, 0x2, 0x0},
    {"PinFlag1From42", {P8(0x0B, 0), P8(0x42, 1)}, PinPort, 0x1C, 4, 0x2, 0x2},
    {"PinFirstPortUsedFromNonZero", {P8(0x2F, 2)}, PinPort, 0x2C + 4 * 7, 4, 0x100, 0x100},
    {"PinSecondPortUnused", {P8(0x3D, 0)}, PinPort, 0x6C + 4 * 5, 4, 0xFFFFFFFF, 0xFFFFFEFF, {{PinPort, 0x6C + 4 * 5, 0xFFFFFFFF}}},
    {"PinFlag94", {P8(0x46, 5)}, PinPort, 0x94, 4, 0x1, 0x1},
    // eMMC, tuning, pad pair.
    {"EmmcFlags", {P8(0x5FE, 1), P8(0x5FF, 0)}, &PchEmmcBlockGuid, 0x1C, 4, 0x7, 0x1},
    {"EmmcFirstTuningValue", {}, &PchEmmcBlockGuid, 0x38, 4, 0xFFFFFFFF, 0},
    {"EmmcLastTuningValue", {}, &PchEmmcBlockGuid, 0x94, 4, 0xFFFFFFFF, 0},
    {"TuningFlags", {P8(0x602, 1)}, &PchTuningBlockGuid, 0x1C, 4, 0x7, 0x3},
    {"TuningPairHigh", {}, &PchTuningBlockGuid, 0x64, 4, 0xFFFFFFFF, 0x1F},
    {"TuningPairLow", {}, &PchTuningBlockGuid, 0x60, 4, 0xFFFFFFFF, 0},
    {"TuningDword6C", {}, &PchTuningBlockGuid, 0x6C, 4, 0xFFFFFFFF, 0x19},
    {"TuningDword7C", {}, &PchTuningBlockGuid, 0x7C, 4, 0xFFFFFFFF, 9},
    {"PadPairFlags", {P8(0x650, 1), P8(0x651, 0), P8(0x652, 1)}, &PchPadPairBlockGuid, 0x1C, 4, 0x7, 0x5},
    {"PadPairFirstPad", {}, &PchPadPairBlockGuid, 0x20, 4, 0xFFFFFFFF, 0x2746E40C},
    {"PadPairSecondPad", {}, &PchPadPairBlockGuid, 0x24, 4, 0xFFFFFFFF, 0x2746E60D},
};

// The host-bridge byte travels in the options because the platform takes them in its constructor,
// unlike the other board inputs, which the test adds to the finished platform.
FixtureOptions Series3Board(uint8_t hostBridgeFc = 0) {
  FixtureOptions options;
  // The settings object must exist before the next line reaches into it through the arrow.
  options.chipset = platform::ChipsetSettings{};
  options.chipset->hostBridge.registerFc = hostBridgeFc;
  return options;
}

// Makes all three variables present even for a row without writes, so that such a row tests zero
// values and not a missing variable. It belongs before Apply, since a later call would put zero
// over a row's own byte at offset 0.
void StoreAllVariables(PolicyPlatform& platform) {
  // The same three variables that P8, P16, S8 and Sa8 address; a helper for another variable needs
  // its entry here too.
  for (const PolicyVariable v : {PolicyVariable::Setup, PolicyVariable::Sa, PolicyVariable::Pch})
    platform.SetByte(v, 0, 0);
}

// Stores in list order on top of the zero bytes, each write carrying its own variable, offset and
// width, so one row can mix variables.
void Apply(PolicyPlatform& platform, const std::vector<Write>& writes) {
  for (const Write& w : writes) platform.Store(w);
}

// Holds no state: each row builds its own platform in the test body, so presets, settings and
// registers cannot leak from one row into the next.
class PchPolicyCases : public testing::TestWithParam<PchCase> {};

// Every input is in place before the single call of the update, and the field is read only after
// it returns. Adding a kind of input means a new defaulted member in Board and a step ahead of the
// Run call.
TEST_P(PchPolicyCases, SetupValueReachesItsField) {
  const PchCase& c = GetParam();
  PolicyPlatform platform(Series3Board(c.Around.HostBridgeFc));
  StoreAllVariables(platform);
  Apply(platform, c.Writes);
  // Tokens a row does not list keep the platform's own values, so a row that depends on a setting
  // names it even when the wanted value is 0.
  for (const auto& [token, value] : c.Around.Pcds) platform.Pcds().Set(token, value);
  // Tests whether a word was given, not whether it is nonzero: StrapFlagForcesBit2 maps a register
  // that reads 0.
  if (c.Around.StrapRegister) platform.MapWordRegister(PchStrapRegister, *c.Around.StrapRegister);
  if (c.Around.Function14Fn3) platform.AddPciFunction(0x14, 3, 0x8086, 0x1234);
  // Done last, so the update starts from exactly these dwords. Each preset is looked up by its own
  // GUID and not by the block under test.
  for (const Preset& p : c.Presets) platform.PresetDword(*p.Block, p.Offset, p.Dword);

  // An EXPECT and not an ASSERT, so a wrong status still lets the field comparison run and report.
  EXPECT_EQ(platform.Run([] { return UpdatePchPolicy(); }), EFI_SUCCESS);
  EXPECT_EQ(platform.Field(*c.Block, c.Offset, c.Width) & c.Mask, c.Expected);
}

// The lambda names each test by its label, as in
// Rows/PchPolicyCases.SetupValueReachesItsField/SwitchAFlags. Without it the rows would carry bare
// indexes, which shift whenever a row is inserted.
INSTANTIATE_TEST_SUITE_P(Rows, PchPolicyCases, testing::ValuesIn(PchCases),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
