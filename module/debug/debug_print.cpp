#include "module/debug/debug_print.h"

#include <cstdarg>

#include "module/debug/format_text.h"
#include "module/debug/trace_handle.h"

void DebugPrint(const char* format, ...) {
  char text[DebugTextSize];
  va_list args;
  va_start(args, format);
  // The count is the length of the text: a refused format leaves the buffer unwritten, so the
  // count, not the buffer, tells whether there is anything to send.
  const UINTN length = FormatText(text, sizeof text, format, args);
  va_end(args);
  if (length == 0) return;

  void* handle = GetTraceHandle();
  if (handle == nullptr) return;
  WriteTraceString(handle, text, length);
}
