#include "module/debug/debug_print.h"

#include <cstdarg>

#include "module/debug/format_text.h"
#include "module/debug/trace_handle.h"

void DebugPrint(const char* format, ...) {
  char text[DebugTextSize];
  va_list args;
  va_start(args, format);
  const UINTN count = FormatText(text, sizeof text, format, args);
  va_end(args);
  // A refused format leaves the buffer unwritten: only the count tells that there is no text.
  if (count == 0) return;

  // The count can run past a NUL inside the text ("%s" keeps the low byte of each UTF-16
  // character, so U+0100 leaves a 0); the message is the text as a string, up to that NUL.
  UINTN length = 0;
  while (length < count && text[length] != '\0') ++length;
  if (length == 0) return;

  TraceHandle* handle = GetTraceHandle();
  if (handle == nullptr) return;
  WriteTraceString(handle, text, length);
}
