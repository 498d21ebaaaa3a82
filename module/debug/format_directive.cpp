/*
 * Scans the characters after a "%" one by one and gathers flags, width and precision until it
 * meets a character that is none of these, which is the type. Flags, numbers and "*" may come in
 * any order, and a later number replaces an earlier one. Once a "." is seen, numbers and stars go
 * to the precision instead of the width.
 */
#include "module/debug/format_directive.h"

#include <limits>

#include "module/debug/format_argument.h"

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number; saturates rather than wrapping so that an absurd width still only pads
// up to the end of the buffer.
const char* ParseNumber(const char* cursor, int32_t* value) {
  // The 64-bit accumulator has room for the step before the clamp, at most 2147483647 * 10 + 9.
  int64_t number = 0;
  while (IsDigit(*cursor)) {
    number = number * 10 + (*cursor - '0');
    if (number > std::numeric_limits<int32_t>::max()) number = std::numeric_limits<int32_t>::max();
    ++cursor;
  }
  *value = static_cast<int32_t>(number);
  return cursor;
}

}  // namespace

const char* ParseFormatDirective(const char* cursor, va_list* args, FormatDirective* directive) {
  *directive = FormatDirective{};
  for (;;) {
    const char c = *cursor;
    switch (c) {
      case '\0':
        return nullptr;
      case '-':
        directive->LeftJustify = true;
        break;
      case '+':
        directive->Plus = true;
        break;
      case ' ':
        directive->Blank = true;
        break;
      case ',':
        directive->Group = true;
        break;
      case 'l':
      case 'L':
        directive->Wide = true;
        break;
      case '.':
        directive->PrecisionGiven = true;
        directive->Precision = 0;
        break;
      case '*': {
        // The cast keeps the sign: a word of 0xFFFFFFFB becomes width -5 and leaves LeftJustify
        // alone.
        const auto value = static_cast<int32_t>(NextArgumentWord(args));
        if (directive->PrecisionGiven) {
          directive->Precision = value;
        } else {
          directive->Width = value;
          directive->WidthGiven = true;
        }
        break;
      }
      case '0':
        // After "." a zero is a digit of the precision, never the fill flag.
        if (!directive->PrecisionGiven) {
          directive->ZeroFill = true;
          break;
        }
        [[fallthrough]];
      default:
        if (!IsDigit(c)) return cursor;
        if (directive->PrecisionGiven) {
          cursor = ParseNumber(cursor, &directive->Precision);
        } else {
          cursor = ParseNumber(cursor, &directive->Width);
          directive->WidthGiven = true;
        }
        // ParseNumber has already stopped after the last digit, so the increment below must be
        // skipped.
        continue;
    }
    ++cursor;
  }
}
