#include "module/policy/policy_rows.h"

#include "module/policy/block_fields.h"
#include "module/policy/byte_fields.h"

namespace {

uint32_t ReadSource(const RowSource& source, UINTN index, const PolicyRowInputs& inputs, bool* valid) {
  // For a constant the stride changes the value itself; for the other kinds it moves the position.
  // Value 0x10 with stride 2 at index 3 gives 0x16.
  const uint32_t at = source.Value + source.Stride * index;
  switch (source.Kind) {
    case SourceKind::None:
      // An unused operand reads as 0 and leaves valid alone, so it does not void the row.
      return 0;
    case SourceKind::Constant:
      return at;
    case SourceKind::Context:
      if (inputs.Context == nullptr || at >= inputs.ContextCount) break;
      return inputs.Context[at];
    case SourceKind::Byte:
    case SourceKind::Word:
    case SourceKind::Dword: {
      // Null when the domain does not read this variable. The offset is not compared with the
      // buffer size here, so the row table must keep it inside.
      const uint8_t* const buffer = inputs.Variables[static_cast<UINTN>(source.Variable)];
      if (buffer == nullptr) break;
      const uint8_t* const p = buffer + at;
      if (source.Kind == SourceKind::Byte) return *p;
      if (source.Kind == SourceKind::Word) return ReadU16(p);
      return ReadU32(p);
    }
  }
  // A source the update did not provide: the row cannot mean anything, so it is not run.
  *valid = false;
  return 0;
}

// Both sides are read before comparing, so a missing source on either side clears valid. The
// comparison is unsigned.
bool Holds(const RowTest& test, UINTN index, const PolicyRowInputs& inputs, bool* valid) {
  const uint32_t left = ReadSource(test.Left, index, inputs, valid);
  const uint32_t right = ReadSource(test.Right, index, inputs, valid);
  switch (test.Op) {
    case Compare::Equal:
      return left == right;
    case Compare::NotEqual:
      return left != right;
    case Compare::Below:
      return left < right;
    case Compare::AtLeast:
      return left >= right;
    case Compare::Above:
      return left > right;
  }
  return false;
}

// Joins short-circuit: when the first test settles the answer, the second is not read and cannot
// clear valid. The result means something only while valid is still true, so the caller must check
// both.
bool ConditionHolds(const RowCondition& condition, UINTN index, const PolicyRowInputs& inputs, bool* valid) {
  switch (condition.Join) {
    case RowJoin::Always:
      return true;
    case RowJoin::Only:
      return Holds(condition.First, index, inputs, valid);
    case RowJoin::Both:
      return Holds(condition.First, index, inputs, valid) && Holds(condition.Second, index, inputs, valid);
    case RowJoin::Either:
      return Holds(condition.First, index, inputs, valid) || Holds(condition.Second, index, inputs, valid);
    case RowJoin::Neither:
      return !Holds(condition.First, index, inputs, valid) && !Holds(condition.Second, index, inputs, valid);
  }
  return false;
}

uint32_t Evaluate(const RowValue& value, UINTN index, const PolicyRowInputs& inputs, bool* valid) {
  const uint32_t primary = ReadSource(value.Primary, index, inputs, valid);
  // Read for every conversion, so a secondary source that is named but not provided voids the row
  // even where the conversion ignores it.
  const uint32_t secondary = ReadSource(value.Secondary, index, inputs, valid);
  switch (value.Conversion) {
    case RowConversion::None:
      return primary;
    case RowConversion::EighthWatts:
      // Integer division drops the remainder: 1000 gives 8, and so does 1100.
      return primary / 125u;
    case RowConversion::SignedBy:
      // Negates in 16-bit two's complement when the secondary is exactly 1: 5 becomes 0xFFFB. The
      // result is zero-extended, so a dword target gets 0 in its upper half.
      return secondary == 1 ? static_cast<uint16_t>(0u - primary) : static_cast<uint16_t>(primary);
    case RowConversion::Larger:
      return primary > secondary ? primary : secondary;
    case RowConversion::Smaller:
      return primary < secondary ? primary : secondary;
    case RowConversion::NonZeroAsOne:
      return primary != 0 ? 1u : 0u;
  }
  *valid = false;
  return 0;
}

constexpr uint32_t FieldMask(uint8_t low, uint8_t high) {
  const uint32_t width = static_cast<uint32_t>(high - low) + 1u;
  // Bits 4 to 7 give width 4 and mask 0xF0. Width 32 is handled apart because shifting a 32-bit
  // value by 32 is undefined.
  return (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << low;
}

// The bits a row writes and what they become: every target form is a masked write of its field.
struct FieldWrite {
  uint32_t Mask;
  uint32_t Value;
};

FieldWrite WriteOf(const RowTarget& target, uint32_t value) {
  switch (target.Kind) {
    case TargetKind::Byte:
    case TargetKind::Word:
    case TargetKind::Dword:
      return {0xFFFFFFFFu, value};
    case TargetKind::DwordBits:
    case TargetKind::ByteBits:
      return {FieldMask(target.LowBit, target.HighBit), value << target.LowBit};
    case TargetKind::DwordOr: {
      // Only bits that the value sets are written, so the bits already set stay set.
      const uint32_t set = (value << target.LowBit) & FieldMask(0, target.HighBit);
      return {set, set};
    }
  }
  return {0, 0};
}

ConfigBlock* BlockOf(const PolicyRow& row, const PolicyRowScope& scope) {
  return row.Block < ConfigBlockIdCount ? scope.Blocks[row.Block] : nullptr;
}

void RunRow(const PolicyRow& row, ConfigBlock* block, UINTN index, const PolicyRowScope& scope) {
  bool valid = true;
  if (!ConditionHolds(row.Condition, index, scope.Inputs, &valid) || !valid) return;
  const uint32_t value = Evaluate(row.Value, index, scope.Inputs, &valid);
  if (!valid) return;

  const UINTN offset = row.Target.Offset + static_cast<UINTN>(row.Target.Stride) * index;
  const FieldWrite write = WriteOf(row.Target, value);
  // A field past the block's recorded size is refused, and the row is skipped as a missing block is.
  (void)WriteBlockField(block, {offset, policy_row_check::TargetWidth(row.Target.Kind)}, write.Mask, write.Value);
}

// A limit can only lower the count: with Count 8, a limit of 5 gives 5 and 12 gives 8. An
// unavailable limit source gives 0, so the row does not run.
UINTN RepeatCount(const PolicyRow& row, const PolicyRowInputs& inputs) {
  if (row.Repeat.Limit.Kind == SourceKind::None) return row.Repeat.Count;
  bool valid = true;
  const uint32_t limit = ReadSource(row.Repeat.Limit, 0, inputs, &valid);
  if (!valid) return 0;
  return limit < row.Repeat.Count ? limit : row.Repeat.Count;
}

}  // namespace

void ApplyPolicyRows(const PolicyRow* rows, UINTN count, const PolicyRowScope& scope) {
  for (UINTN r = 0; r < count; ++r) {
    ConfigBlock* const block = BlockOf(rows[r], scope);
    if (block == nullptr) continue;
    const UINTN repeats = RepeatCount(rows[r], scope.Inputs);
    // A row finishes all its repeats before the next row starts, so later rows override or add to
    // earlier ones.
    for (UINTN k = 0; k < repeats; ++k) RunRow(rows[r], block, k, scope);
  }
}

// Runs all rows for one entry before moving to the next, with the entry number as the index. The
// rows' own Repeat is not consulted.
void ApplyPolicyRowsForEach(const PolicyRow* rows, UINTN count, UINTN entries, const PolicyRowScope& scope) {
  for (UINTN entry = 0; entry < entries; ++entry) {
    for (UINTN r = 0; r < count; ++r) {
      ConfigBlock* const block = BlockOf(rows[r], scope);
      if (block != nullptr) RunRow(rows[r], block, entry, scope);
    }
  }
}
