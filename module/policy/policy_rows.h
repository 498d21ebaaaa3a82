// The mapping rows that translate Setup values into configuration-block fields, and the one
// interpreter that runs them. Every domain update keeps its mappings as constexpr tables of rows;
// each row names its block field and its Setup option by constants defined once beside the table
// in the notation of the setup menus' documentation (Cpu(0x16) is Cpu[0x16], CpuD(0x17) is
// Cpu.d[0x17], AtBits(0x1C, 9, 16) is "bits 9-16 of dword 0x1C"), so a table reads as what it sets
// and a new domain only adds data. What a row cannot say (a loop over board tables in memory, a
// value built from several bytes) stays ordinary code next to its table, as a step of its domain
// (policy_domain.h).
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/block_fields.h"
#include "module/policy/config_block.h"
#include "module/policy/policy_variables.h"

// ---- Sources ----
enum class SourceKind : uint8_t {
  None,      // no source (an unused second operand)
  Constant,  // Value itself, plus Stride once per repeat index (a value that counts with the index)
  Byte,      // Variable[Value]
  Word,      // Variable.w[Value], little-endian, any alignment
  Dword,     // Variable.d[Value]
  Context,   // a value the update computed before running the rows (MSR fields, PCD values)
};

struct RowSource {
  SourceKind Kind = SourceKind::None;
  PolicyVariable Variable = PolicyVariable::Setup;
  uint16_t Stride = 0;  // added to Value once per repeat index (offset or context index)
  uint32_t Value = 0;   // offset into the variable, context index, or the constant
};

constexpr RowSource Constant(uint32_t value) { return {SourceKind::Constant, PolicyVariable::Setup, 0, value}; }
// first, first + step, first + 2 step, ... over the repeat index: an entry's own number.
constexpr RowSource Counting(uint32_t first, uint16_t step = 1) {
  return {SourceKind::Constant, PolicyVariable::Setup, step, first};
}
constexpr RowSource Context(uint32_t index, uint16_t stride = 0) {
  return {SourceKind::Context, PolicyVariable::Setup, stride, index};
}
constexpr RowSource VariableByte(PolicyVariable v, uint32_t offset, uint16_t stride = 0) {
  return {SourceKind::Byte, v, stride, offset};
}
constexpr RowSource VariableWord(PolicyVariable v, uint32_t offset, uint16_t stride = 0) {
  return {SourceKind::Word, v, stride, offset};
}
constexpr RowSource VariableDword(PolicyVariable v, uint32_t offset, uint16_t stride = 0) {
  return {SourceKind::Dword, v, stride, offset};
}

// The mapping notation: Cpu(0x16) is Cpu[0x16], CpuW(0xF5) is Cpu.w[0xF5], CpuD(0x17) is Cpu.d[0x17].
constexpr RowSource Setup(uint32_t o, uint16_t s = 0) { return VariableByte(PolicyVariable::Setup, o, s); }
constexpr RowSource Pch(uint32_t o, uint16_t s = 0) { return VariableByte(PolicyVariable::Pch, o, s); }
constexpr RowSource PchW(uint32_t o, uint16_t s = 0) { return VariableWord(PolicyVariable::Pch, o, s); }
constexpr RowSource PchD(uint32_t o, uint16_t s = 0) { return VariableDword(PolicyVariable::Pch, o, s); }
constexpr RowSource Sa(uint32_t o, uint16_t s = 0) { return VariableByte(PolicyVariable::Sa, o, s); }
constexpr RowSource SaW(uint32_t o, uint16_t s = 0) { return VariableWord(PolicyVariable::Sa, o, s); }
constexpr RowSource Cpu(uint32_t o, uint16_t s = 0) { return VariableByte(PolicyVariable::Cpu, o, s); }
constexpr RowSource CpuW(uint32_t o, uint16_t s = 0) { return VariableWord(PolicyVariable::Cpu, o, s); }
constexpr RowSource CpuD(uint32_t o, uint16_t s = 0) { return VariableDword(PolicyVariable::Cpu, o, s); }
constexpr RowSource Me(uint32_t o, uint16_t s = 0) { return VariableByte(PolicyVariable::Me, o, s); }
constexpr RowSource Si(uint32_t o, uint16_t s = 0) { return VariableByte(PolicyVariable::Si, o, s); }

// ---- Values ----
enum class RowConversion : uint8_t {
  None,
  EighthWatts,    // mW/125: unsigned, truncating; power fields count in units of 1/8 W
  SignedBy,       // signed(w, f): the 16-bit two's complement of Primary when Secondary is 1
  Larger,         // the larger of Primary and Secondary, unsigned
  Smaller,        // the smaller of Primary and Secondary, unsigned
  NonZeroAsOne,   // 1 when Primary is not 0, else 0 (unlike "bit n <- X", which takes bit 0 of X)
};

struct RowValue {
  RowSource Primary;
  RowConversion Conversion = RowConversion::None;
  RowSource Secondary;

  constexpr RowValue(RowSource source) : Primary(source) {}  // NOLINT: rows name their source directly
  constexpr RowValue(RowSource primary, RowConversion conversion, RowSource secondary = {})
      : Primary(primary), Conversion(conversion), Secondary(secondary) {}
};

constexpr RowValue EighthWatts(RowSource milliwatts) { return {milliwatts, RowConversion::EighthWatts}; }
constexpr RowValue SignedBy(RowSource word, RowSource flag) { return {word, RowConversion::SignedBy, flag}; }
constexpr RowValue LargerOf(RowSource a, RowSource b) { return {a, RowConversion::Larger, b}; }
constexpr RowValue SmallerOf(RowSource a, RowSource b) { return {a, RowConversion::Smaller, b}; }
constexpr RowValue NonZeroAsOne(RowSource source) { return {source, RowConversion::NonZeroAsOne}; }

// ---- Targets ----
enum class TargetKind : uint8_t {
  Byte,       // plain store of the low 8 bits
  Word,       // plain store of the low 16 bits
  Dword,      // plain store; a byte source is zero-extended
  DwordBits,  // bits LowBit..HighBit of the 32-bit value take the low bits of the value
  ByteBits,   // the same within one byte ("bit 2 of the byte")
  DwordOr,    // the value shifted up by LowBit is ORed into the 32-bit value, kept to bits 0..HighBit
};

struct RowTarget {
  TargetKind Kind = TargetKind::Byte;
  uint8_t LowBit = 0;
  uint8_t HighBit = 0;
  uint16_t Offset = 0;  // from the block start: the first data byte is at 0x1C
  uint16_t Stride = 0;  // added to Offset once per repeat index
};

constexpr RowTarget AtByte(uint16_t offset, uint16_t stride = 0) { return {TargetKind::Byte, 0, 7, offset, stride}; }
constexpr RowTarget AtWord(uint16_t offset, uint16_t stride = 0) { return {TargetKind::Word, 0, 15, offset, stride}; }
constexpr RowTarget AtDword(uint16_t offset, uint16_t stride = 0) { return {TargetKind::Dword, 0, 31, offset, stride}; }
constexpr RowTarget AtBit(uint16_t offset, uint8_t bit, uint16_t stride = 0) {
  return {TargetKind::DwordBits, bit, bit, offset, stride};
}
constexpr RowTarget AtBits(uint16_t offset, uint8_t low, uint8_t high, uint16_t stride = 0) {
  return {TargetKind::DwordBits, low, high, offset, stride};
}
constexpr RowTarget AtByteBit(uint16_t offset, uint8_t bit, uint16_t stride = 0) {
  return {TargetKind::ByteBits, bit, bit, offset, stride};
}
// "OR (X << shift) & mask into dword": bits already set stay set, and a value above 1 reaches the
// bits above the shift, up to the top bit of the mask (bits 0..highBit).
constexpr RowTarget OrInto(uint16_t offset, uint8_t shift, uint8_t highBit = 31, uint16_t stride = 0) {
  return {TargetKind::DwordOr, shift, highBit, offset, stride};
}

// ---- Conditions ----
enum class Compare : uint8_t { Equal, NotEqual, Below, AtLeast, Above };

struct RowTest {
  RowSource Left;
  Compare Op = Compare::Equal;
  RowSource Right;
};

constexpr RowTest IsEqual(RowSource left, uint32_t value) { return {left, Compare::Equal, Constant(value)}; }
constexpr RowTest IsEqual(RowSource left, RowSource right) { return {left, Compare::Equal, right}; }
constexpr RowTest IsNotEqual(RowSource left, uint32_t value) { return {left, Compare::NotEqual, Constant(value)}; }
constexpr RowTest IsNotZero(RowSource left) { return {left, Compare::NotEqual, Constant(0)}; }
constexpr RowTest IsAtLeast(RowSource left, RowSource right) { return {left, Compare::AtLeast, right}; }
constexpr RowTest IsAbove(RowSource left, uint32_t value) { return {left, Compare::Above, Constant(value)}; }

enum class RowJoin : uint8_t { Always, Only, Both, Either, Neither };

struct RowCondition {
  RowJoin Join = RowJoin::Always;
  RowTest First;
  RowTest Second;
};

constexpr RowCondition When(RowTest test) { return {RowJoin::Only, test, {}}; }
constexpr RowCondition WhenBoth(RowTest a, RowTest b) { return {RowJoin::Both, a, b}; }
constexpr RowCondition WhenEither(RowTest a, RowTest b) { return {RowJoin::Either, a, b}; }
constexpr RowCondition WhenNeither(RowTest a, RowTest b) { return {RowJoin::Neither, a, b}; }

// ---- Repeats ----
// A row runs for index k = 0 .. count-1, every source and the target advanced by k strides. The
// count is Count, or the value of Limit held to at most Count: a count taken from Setup can never
// run past the array that the block provides.
struct RowRepeat {
  uint16_t Count = 1;
  RowSource Limit;
};

constexpr RowRepeat Times(uint16_t count) { return {count, {}}; }
constexpr RowRepeat UpTo(RowSource count, uint16_t most) { return {most, count}; }

// ---- Rows ----
struct PolicyRow {
  ConfigBlockId Block;
  RowTarget Target;
  RowValue Value;
  RowCondition Condition = {};
  RowRepeat Repeat = {};
};

// ---- Running rows ----
struct PolicyRowInputs {
  const uint8_t* Variables[PolicyVariableCount] = {};  // null for a variable the update does not read
  const uint32_t* Context = nullptr;
  UINTN ContextCount = 0;
};

struct PolicyRowScope {
  // ConfigBlockIdCount entries, indexed by ConfigBlockId; null for a block the update did not look
  // up or did not find: its rows are skipped.
  ConfigBlock* const* Blocks;
  PolicyRowInputs Inputs;
};

// Runs the rows in order, each through its own repeat. A row whose block is missing from the scope
// or was not found is skipped; so is a write that would reach past the block's recorded size (the
// block belongs to the silicon code, and its size is the only promise of how far it goes).
void ApplyPolicyRows(const PolicyRow* rows, UINTN count, const PolicyRowScope& scope);

// Runs the whole group once per entry, entry-major (all rows of entry 0, then of entry 1, ...), with
// the entry number as the repeat index; per-port tables are written this way.
void ApplyPolicyRowsForEach(const PolicyRow* rows, UINTN count, UINTN entries, const PolicyRowScope& scope);

template <UINTN N>
void ApplyPolicyRows(const PolicyRow (&rows)[N], const PolicyRowScope& scope) {
  ApplyPolicyRows(rows, N, scope);
}

template <UINTN N>
void ApplyPolicyRowsForEach(const PolicyRow (&rows)[N], UINTN entries, const PolicyRowScope& scope) {
  ApplyPolicyRowsForEach(rows, N, entries, scope);
}

// ---- Checking a table at compile time ----
// True when every row names a catalogue block, every source of every row (at every repeat index)
// lies inside the variable it names, reads only the variables in variableMask (bit n =
// PolicyVariable n) and context indices below contextCount, every bit range fits its field, and
// every field it writes lies in its block's data as the catalogue sizes the block. Each table is
// static_asserted with it, so a mistyped offset fails the build instead of reading past a Setup
// buffer or writing past a block. The check compares only numbers, never addresses, so that it stays a
// constant expression when the compiler instruments pointer comparisons (-fsanitize=undefined).
constexpr uint32_t VariableMask(PolicyVariable v) { return 1u << static_cast<uint32_t>(v); }

namespace policy_row_check {

constexpr UINTN SourceWidth(SourceKind kind) {
  return kind == SourceKind::Word ? 2 : kind == SourceKind::Dword ? 4 : 1;
}

constexpr bool SourceFits(const RowSource& s, UINTN lastIndex, uint32_t variableMask, UINTN contextCount) {
  switch (s.Kind) {
    case SourceKind::None:
    case SourceKind::Constant:
      return true;
    case SourceKind::Context:
      return s.Value + s.Stride * lastIndex < contextCount;
    case SourceKind::Byte:
    case SourceKind::Word:
    case SourceKind::Dword:
      return (variableMask & VariableMask(s.Variable)) != 0 &&
             s.Value + s.Stride * lastIndex + SourceWidth(s.Kind) <= PolicyVariableSize(s.Variable);
  }
  return false;
}

constexpr UINTN TargetWidth(TargetKind kind) {
  return kind == TargetKind::Byte || kind == TargetKind::ByteBits ? 1 : kind == TargetKind::Word ? 2 : 4;
}

// The field at the first and at the last repeat index lies in the block as the catalogue sizes it;
// the ones between lie between them.
constexpr bool TargetInBlock(ConfigBlockId block, const RowTarget& t, UINTN lastIndex) {
  const UINTN width = TargetWidth(t.Kind);
  return FieldFitsCatalogue(block, t.Offset, width) &&
         FieldFitsCatalogue(block, t.Offset + static_cast<UINTN>(t.Stride) * lastIndex, width);
}

constexpr bool TargetFits(const RowTarget& t) {
  switch (t.Kind) {
    case TargetKind::Byte:
    case TargetKind::Word:
    case TargetKind::Dword:
      return true;
    case TargetKind::DwordBits:
    case TargetKind::DwordOr:
      return t.LowBit <= t.HighBit && t.HighBit <= 31;
    case TargetKind::ByteBits:
      return t.LowBit <= t.HighBit && t.HighBit <= 7;
  }
  return false;
}

}  // namespace policy_row_check

// One row whose repeat index runs to lastIndex.
constexpr bool PolicyRowWellFormed(const PolicyRow& row, UINTN lastIndex, uint32_t variableMask, UINTN contextCount) {
  using namespace policy_row_check;
  if (row.Block >= ConfigBlockIdCount || row.Repeat.Count == 0 || !TargetFits(row.Target)) return false;
  if (!TargetInBlock(row.Block, row.Target, lastIndex)) return false;
  if (row.Value.Primary.Kind == SourceKind::None) return false;
  const RowSource sources[] = {row.Value.Primary, row.Value.Secondary, row.Condition.First.Left,
                               row.Condition.First.Right, row.Condition.Second.Left, row.Condition.Second.Right};
  for (const RowSource& s : sources)
    if (!SourceFits(s, lastIndex, variableMask, contextCount)) return false;
  return SourceFits(row.Repeat.Limit, 0, variableMask, contextCount);
}

template <UINTN N>
constexpr bool PolicyRowsWellFormed(const PolicyRow (&rows)[N], uint32_t variableMask, UINTN contextCount = 0) {
  for (const PolicyRow& row : rows)
    if (row.Repeat.Count == 0 || !PolicyRowWellFormed(row, row.Repeat.Count - 1u, variableMask, contextCount))
      return false;
  return true;
}

// The same check for a group run with ApplyPolicyRowsForEach over entries entries.
template <UINTN N>
constexpr bool PolicyRowsWellFormedForEach(const PolicyRow (&rows)[N], UINTN entries, uint32_t variableMask,
                                           UINTN contextCount = 0) {
  if (entries == 0) return false;
  for (const PolicyRow& row : rows)
    if (row.Repeat.Count != 1 || !PolicyRowWellFormed(row, entries - 1, variableMask, contextCount)) return false;
  return true;
}

// The end (exclusive) of the bytes a row can write in its block over its repeats, or over entries
// entries for a group run with ApplyPolicyRowsForEach; the silicon code stand-in checks its block
// sizes against this.
constexpr UINTN PolicyRowEnd(const PolicyRow& row, UINTN repeats = 0) {
  const UINTN count = repeats != 0 ? repeats : row.Repeat.Count;
  const UINTN width = policy_row_check::TargetWidth(row.Target.Kind);
  return row.Target.Offset + static_cast<UINTN>(row.Target.Stride) * (count - 1u) + width;
}
