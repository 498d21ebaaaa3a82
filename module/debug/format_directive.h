// The flags, width and precision of one "%" directive.
#pragma once

#include <cstdarg>
#include <cstdint>

struct FormatDirective {
  bool LeftJustify;
  bool Plus;
  bool Blank;
  bool Group;
  bool ZeroFill;
  bool Wide;            // "l" or "L": the integer argument takes two words
  bool WidthGiven;
  bool PrecisionGiven;  // a "." was seen
  int32_t Width;        // signed: a negative width from "*" pads nothing
  int32_t Precision;
};

// Parses the directive that starts right after a "%". Returns the type character's position, or
// null when the format's NUL comes first (the directive prints nothing and formatting ends there).
// A "*" takes the next argument word at the point where it appears.
const char* ParseFormatDirective(const char* cursor, va_list* args, FormatDirective* directive);
