// The bounded output cursor of the formatter: every character is checked against the end of the
// caller's buffer before it is stored, so a long text is cut and never overruns.
#pragma once

#include <cstdint>

#include "module/pi/efi_types.h"

struct TextSink {
  char* Buffer;
  UINTN Limit;  // characters that may be stored; one place is kept for the NUL
  UINTN Count;

  bool Full() const { return Count >= Limit; }

  void Put(char c) {
    if (Count < Limit) Buffer[Count++] = c;
  }

  // A count of zero or below stores nothing: widths smaller than the text pad nothing.
  void Repeat(char c, int64_t count) {
    for (; count > 0 && Count < Limit; --count) Buffer[Count++] = c;
  }
};
