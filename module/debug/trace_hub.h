// State of the SoC's trace hubs, asked before the trace buffer is sized: a hub that the ME has
// locked out or that is idle needs no memory.
#pragma once

#include "module/pi/efi_types.h"

// Whether the ME has locked tracing for itself. FALSE when the ME function is absent.
[[nodiscard]] BOOLEAN TraceHubLockedByMe();

// Whether trace hub index (0 = 0:9:0, 1 = 0:31:7) reports itself in use. Any register decode it
// opens for the check is closed again; only the upper BAR half stays written when the BAR was 0.
[[nodiscard]] BOOLEAN TraceHubActive(UINTN index);
