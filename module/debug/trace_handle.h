// The string message this module sends through the trace handle that another firmware module
// publishes in TraceHandleHob. The handle, its header and the writer belong to that module; this
// module only points the handle at its header, bumps the message counter and calls the writer.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/trace_handle.h"

// Longest program a string message needs: origin, counter, length, payload, end.
inline constexpr UINTN TraceProgramMaxSegments = 5;

// The published handle with its header address fixed up, or null when there is none or it is
// inactive.
[[nodiscard]] TraceHandle* GetTraceHandle();

// Sends length bytes (at least 1) of text as one string message. The writer's status is not looked
// at: debug output has nowhere to report its own failure.
void WriteTraceString(TraceHandle* handle, const char* text, UINTN length);
