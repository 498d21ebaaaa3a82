/*
 * Walks a format string and writes the result through a TextSink that stops at the end of the
 * caller's buffer. Plain characters go straight to the layout code; a "%" is parsed into a
 * FormatDirective first, and its type character then decides how many argument words are taken and
 * how they print. GUIDs, times and unnamed statuses are formatted by a nested call into a small
 * scratch buffer, then laid out as ordinary text. One argument cursor is shared by the parser and
 * the printing code, so words must be taken strictly in format order.
 */
#include "module/debug/format_text.h"

#include "module/debug/format_argument.h"
#include "module/debug/format_directive.h"
#include "module/debug/format_layout.h"
#include "module/debug/text_sink.h"
#include "module/debug/time_record.h"
#include "module/pi/status_text.h"

namespace {

constexpr const char* NullStringText = "<null string>";
constexpr const char* NullGuidText = "<null guid>";
constexpr const char* NullTimeText = "<null time>";
constexpr const char* LineEndText = "\r\n";
constexpr const char* CarriageReturnText = "\r";

constexpr const char* GuidFormat = "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
constexpr const char* TimeFormat = "%02d/%02d/%04d  %02d:%02d";
constexpr const char* UnnamedStatusFormat = "%08X";

// Room for the longest text the formatter builds for itself: a GUID is 36 characters.
constexpr UINTN DirectiveScratchSize = 38;

// Stops one past the limit, so an overlong or unterminated format yields FormatTextLimit + 1,
// which FormatText refuses.
UINTN FormatLength(const char* format) {
  UINTN length = 0;
  while (length <= FormatTextLimit && format[length] != '\0') ++length;
  return length;
}

// Plus wins when both flags are given.
char SignPrefix(const FormatDirective& directive) {
  if (directive.Plus) return '+';
  if (directive.Blank) return ' ';
  return 0;
}

uint64_t NextInteger(const FormatDirective& directive, va_list* args) {
  return directive.Wide ? NextArgumentWide(args) : NextArgumentWord(args);
}

// Splits the value into magnitude and sign, as EmitNumber takes them: "%+05d" of 42 gives "+0042",
// the sign counting towards the width of 5.
void EmitSigned(TextSink* sink, const FormatDirective& directive, va_list* args) {
  // The 32-bit cast comes before widening so that the sign extends: 0xFFFFFFFB becomes -5, not
  // 4294967291.
  const int64_t value = directive.Wide ? static_cast<int64_t>(NextArgumentWide(args))
                                       : static_cast<int32_t>(NextArgumentWord(args));
  if (value < 0) {
    // Negating as unsigned keeps the most negative 64-bit value defined; its magnitude 2^63 does
    // not fit int64_t.
    EmitNumber(sink, directive, 0 - static_cast<uint64_t>(value), 10, '-');
  } else {
    EmitNumber(sink, directive, static_cast<uint64_t>(value), 10, SignPrefix(directive));
  }
}

// Returns either the constant or scratch itself, so scratch must live until the text has been
// emitted.
const char* GuidText(const EFI_GUID* guid, char* scratch) {
  if (guid == nullptr) return NullGuidText;
  FormatTextArgs(scratch, DirectiveScratchSize, GuidFormat, guid->Data1, guid->Data2, guid->Data3, guid->Data4[0],
                 guid->Data4[1], guid->Data4[2], guid->Data4[3], guid->Data4[4], guid->Data4[5], guid->Data4[6],
                 guid->Data4[7]);
  return scratch;
}

const char* TimeText(const TimeRecord* time, char* scratch) {
  if (time == nullptr) return NullTimeText;
  FormatTextArgs(scratch, DirectiveScratchSize, TimeFormat, time->Month, time->Day, time->Year, time->Hour,
                 time->Minute);
  return scratch;
}

// A status without a text prints as eight hexadecimal digits, for example "8000000E".
const char* StatusTextOrCode(EFI_STATUS status, char* scratch) {
  if (const char* text = StatusText(status)) return text;
  FormatTextArgs(scratch, DirectiveScratchSize, UnnamedStatusFormat, status);
  return scratch;
}

// A character that is not a directive type, either plain in the format or after a "%": line ends
// leave as carriage return plus line feed (a pair in the format stays one pair), whole whatever the
// precision, anything else as itself. Returns where the format continues.
const char* EmitCharacter(TextSink* sink, const FormatDirective& directive, const char* character) {
  const char* next = character + 1;
  if (*character == '\n') {
    // A line feed followed by a carriage return is also taken as one line end, so "\n\r" does not
    // leave a stray carriage return.
    if (*next == '\r') ++next;
    EmitUncutText(sink, directive, LineEndText);
  } else if (*character == '\r') {
    if (*next == '\n') {
      ++next;
      EmitUncutText(sink, directive, LineEndText);
    } else {
      EmitUncutText(sink, directive, CarriageReturnText);
    }
  } else {
    const char text[2] = {*character, '\0'};
    EmitText(sink, directive, text);
  }
  return next;
}

// Prints the directive whose type character is at type. Returns where the format continues.
const char* EmitDirective(TextSink* sink, FormatDirective directive, const char* type, va_list* args) {
  // Declared here rather than in the helpers because they return pointers into it that EmitText
  // still reads.
  char scratch[DirectiveScratchSize];
  const char* next = type + 1;
  switch (*type) {
    case 'd':
      EmitSigned(sink, directive, args);
      return next;
    case 'u':
      // An unsigned value takes no "+", but the blank flag still puts a space in front.
      directive.Plus = false;
      EmitNumber(sink, directive, NextInteger(directive, args), 10, SignPrefix(directive));
      return next;
    case 'X':
      // Zero fill matters only with a width: "%4X" of 0x1A gives "001A", while "%X" gives "1A".
      directive.ZeroFill = true;
      [[fallthrough]];
    case 'x':
      EmitNumber(sink, directive, NextInteger(directive, args), 16, SignPrefix(directive));
      return next;
    case 'p':
      // Addresses are 32 bits and never signed.
      directive.ZeroFill = true;
      directive.Plus = directive.Blank = directive.Wide = false;
      EmitNumber(sink, directive, NextArgumentWord(args), 16, 0);
      return next;
    case 'c': {
      // The character arrives as a 16-bit value; only its low byte is ASCII output.
      const char text[2] = {static_cast<char>(NextArgumentWord(args) & 0xFF), '\0'};
      EmitText(sink, directive, text);
      return next;
    }
    case 'a': {
      const auto* text = static_cast<const char*>(NextArgumentPointer(args));
      // The replacement text obeys the precision too: "%.5a" of null prints "<null".
      EmitText(sink, directive, text != nullptr ? text : NullStringText);
      return next;
    }
    case 's':
    case 'S': {
      const auto* text = static_cast<const char16_t*>(NextArgumentPointer(args));
      if (text != nullptr) {
        EmitText(sink, directive, text);
      } else {
        EmitText(sink, directive, NullStringText);
      }
      return next;
    }
    case 'g':
      EmitText(sink, directive, GuidText(static_cast<const EFI_GUID*>(NextArgumentPointer(args)), scratch));
      return next;
    case 't':
      EmitText(sink, directive, TimeText(static_cast<const TimeRecord*>(NextArgumentPointer(args)), scratch));
      return next;
    case 'r':
      EmitText(sink, directive, StatusTextOrCode(NextArgumentWord(args), scratch));
      return next;
    default:
      // This is also how "%%" prints a single "%"; no argument word is taken for the type.
      return EmitCharacter(sink, directive, type);
  }
}

}  // namespace

UINTN FormatText(char* buffer, UINTN size, const char* format, va_list args) {
  if (buffer == nullptr || format == nullptr || size == 0 || size > FormatTextLimit) return 0;
  // Runs only after the null check above, since it reads the format.
  if (FormatLength(format) > FormatTextLimit) return 0;

  va_list cursor;
  // The parser and printers advance a local copy through its address; a va_list parameter may have
  // decayed to a pointer where the type is an array, so its own address would not fit.
  va_copy(cursor, args);
  // One place is held back for the NUL. With size 1 the limit is 0, so the loop never runs and the
  // buffer becomes an empty string.
  TextSink sink{buffer, size - 1, 0};
  const char* position = format;
  while (*position != '\0' && !sink.Full()) {
    FormatDirective directive{};
    if (*position != '%') {
      position = EmitCharacter(&sink, directive, position);
      continue;
    }
    const char* type = ParseFormatDirective(position + 1, &cursor, &directive);
    // An unfinished directive ends the output but keeps what came before: "ab%5" gives "ab".
    if (type == nullptr) break;
    position = EmitDirective(&sink, directive, type, &cursor);
  }
  va_end(cursor);
  buffer[sink.Count] = '\0';
  return sink.Count;
}

UINTN FormatTextArgs(char* buffer, UINTN size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const UINTN length = FormatText(buffer, size, format, args);
  va_end(args);
  return length;
}
