// printf-style formatting of debug text into a caller buffer. Firmware flavour: hexadecimal digits
// are always upper case, statuses, GUIDs and times print as text, and a line feed always leaves as
// carriage return plus line feed because the trace collectors and serial consoles downstream expect
// DOS line endings.
#pragma once

#include <cstdarg>

#include "module/pi/efi_types.h"

// Largest buffer size and format length accepted. A caller that passes more has almost certainly
// handed over a wild pointer or an unterminated format; refusing is safer than walking memory.
inline constexpr UINTN FormatTextLimit = 1000000;

// Directives: %[flags][width][.precision]type with flags "-" "+" " " "," "0" "l"/"L", "*" for a
// width or precision from the next argument, and types d u x X p c a s S g t r; any other type
// character prints itself. Behaviours callers may meet at the edges:
// - a negative width from "*" pads nothing; a negative precision from "*" limits nothing;
// - a precision limits the length of every text type, including the type character itself;
// - a line end after "%" is padded by the directive's width and precision like any other text, but
//   never shortened by a precision: it leaves whole, or cut only by the end of the buffer;
// - "%c" of a NUL prints nothing, but "%s"/"%S" print the low byte of every UTF-16 character, so a
//   character such as U+0100 puts a NUL byte inside the text: the count then exceeds the length of
//   the text as a C string reads it.
//
// Formats into buffer (size in characters, NUL included). Returns the number of characters written
// before the terminating NUL; 0 with the buffer untouched when size is 0, buffer or format is null, or a limit is
// exceeded. Arguments are consumed as 32-bit words (64-bit values with "l"/"L" as two, low first).
UINTN FormatText(char* buffer, UINTN size, const char* format, va_list args);

// The same with the arguments given directly.
UINTN FormatTextArgs(char* buffer, UINTN size, const char* format, ...);
