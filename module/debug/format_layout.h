// Lays out one directive's value within its width and precision.
#pragma once

#include <cstdint>

#include "module/debug/format_directive.h"
#include "module/debug/text_sink.h"

// A number in radix 10 or 16 (digits upper case). prefix is '-', '+', ' ' or 0 for none; it counts
// as one character of the number and one place of its precision.
void EmitNumber(TextSink* sink, const FormatDirective& directive, uint64_t magnitude, unsigned radix, char prefix);

// A text, counted up to its NUL and, when a precision was given, to at most that many characters.
// UTF-16 texts print the low byte of each character. A null text prints nothing.
void EmitText(TextSink* sink, const FormatDirective& directive, const char* text);
void EmitText(TextSink* sink, const FormatDirective& directive, const char16_t* text);

// A text that a precision may pad but never shortens; only the end of the buffer cuts it. Line ends
// are laid out this way: a console that receives half a carriage-return/line-feed pair loses the
// line break or overprints the line.
void EmitUncutText(TextSink* sink, const FormatDirective& directive, const char* text);
