/*
 * Runs the CPU domain's blocks, variable reads and row tables in one call.
 */
#include "module/policy/cpu_policy.h"

EFI_STATUS UpdateCpuPolicy() { return RunPolicyDomain<CpuPolicyDomain>(); }
