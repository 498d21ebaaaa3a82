#include "module/debug/format_layout.h"

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

// Twenty decimal digits of a 64-bit value plus six group separators.
constexpr unsigned NumberScratchSize = 32;

// Digits least significant first, with a "," after every third digit when grouping. Values that
// fit 32 bits are divided in 32 bits: on IA-32 that avoids a 64-bit division helper per digit.
unsigned ReversedDigits(uint64_t value, unsigned radix, bool group, char* scratch) {
  unsigned length = 0;
  unsigned inGroup = 0;
  do {
    if (group && inGroup == 3) {
      scratch[length++] = ',';
      inGroup = 0;
    }
    unsigned digit;
    if (radix == 16) {
      digit = static_cast<unsigned>(value & 0xF);
      value >>= 4;
    } else if (value <= 0xFFFFFFFFu) {
      const auto narrow = static_cast<uint32_t>(value);
      digit = narrow % 10;
      value = narrow / 10;
    } else {
      digit = static_cast<unsigned>(value % 10);
      value /= 10;
    }
    scratch[length++] = Digits[digit];
    ++inGroup;
  } while (value != 0);
  return length;
}

template <typename Char>
void EmitTextOf(TextSink* sink, const FormatDirective& directive, const Char* text, bool precisionCuts) {
  // A negative precision (from "*") limits nothing, as a caller passing one means "no limit".
  const bool limited = directive.PrecisionGiven && directive.Precision >= 0;
  const bool cut = limited && precisionCuts;
  int64_t length = 0;
  if (text != nullptr) {
    while ((!cut || length < directive.Precision) && text[length] != 0) ++length;
  }
  const int64_t precision = limited ? directive.Precision : 0;
  const int64_t place = precision > length ? precision : length;

  if (!directive.LeftJustify) sink->Repeat(' ', directive.Width - place);
  sink->Repeat(' ', place - length);
  for (int64_t i = 0; i < length && !sink->Full(); ++i) sink->Put(static_cast<char>(text[i] & 0xFF));
  if (directive.LeftJustify) sink->Repeat(' ', directive.Width - place);
}

}  // namespace

void EmitNumber(TextSink* sink, const FormatDirective& directive, uint64_t magnitude, unsigned radix, char prefix) {
  const bool group = directive.Group && radix == 10;
  // Grouped decimal ignores precision and zero fill: a padded "1,234" has no sensible zero form.
  int64_t precision = group ? 1 : (directive.PrecisionGiven ? directive.Precision : 1);
  const bool zeroFill = directive.ZeroFill && !group;

  char scratch[NumberScratchSize];
  int64_t digits = 0;
  if (magnitude != 0 || precision != 0) digits = ReversedDigits(magnitude, radix, group, scratch);

  int64_t length = digits;
  if (prefix != 0) {
    ++length;
    ++precision;
  }
  if (zeroFill && directive.WidthGiven && !directive.PrecisionGiven && !directive.LeftJustify) {
    precision = directive.Width;
  }
  const int64_t place = precision > length ? precision : length;

  if (!directive.LeftJustify) sink->Repeat(' ', directive.Width - place);
  if (prefix != 0) sink->Put(prefix);
  sink->Repeat('0', place - length);
  for (int64_t i = digits - 1; i >= 0 && !sink->Full(); --i) sink->Put(scratch[i]);
  if (directive.LeftJustify) sink->Repeat(' ', directive.Width - place);
}

void EmitText(TextSink* sink, const FormatDirective& directive, const char* text) {
  EmitTextOf(sink, directive, text, true);
}

void EmitText(TextSink* sink, const FormatDirective& directive, const char16_t* text) {
  EmitTextOf(sink, directive, text, true);
}

void EmitUncutText(TextSink* sink, const FormatDirective& directive, const char* text) {
  EmitTextOf(sink, directive, text, false);
}
