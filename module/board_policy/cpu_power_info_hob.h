// CpuPowerInfoHob: the processor's power registers as later phases find them.
#pragma once

#include "module/pi/efi_types.h"

// Creates the HOB and fills it from MSRs 0x610, 0x614, 0x1AD, 0x601 and CPUID leaf 1. Nothing is
// published when the PEI core cannot make the HOB; the caller goes on without it.
void PublishCpuPowerInfoHob();
