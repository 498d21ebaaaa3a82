// The processor of the default board: a four-core Atom-class part (family 6, model 0x7A) as its
// MSRs and CPUID leaves report it. Only registers that the module reads are listed; the MTRR
// registers (0xFE, 0x200-0x21F, the fixed ranges, 0x2FF) come with the cache set-up.
#pragma once

#include <cstdint>

namespace platform {

struct DefaultMsr {
  uint32_t index;
  uint64_t value;
};

inline constexpr DefaultMsr DefaultMsrs[] = {
    // IA32_PLATFORM_ID: platform id 1 in bits 52-50, matched against the microcode flags (0x02).
    {0x17, 0x0004000000000000},
    // Core and thread count: 4 cores, 4 logical processors (bits 15-0 size the per-thread region).
    {0x35, 0x0000000000040004},
    // Platform information: maximum non-turbo ratio 20 (bits 15-8), maximum efficiency ratio 8
    // (bits 47-40), programmable turbo ratios and TDP limits (bits 28, 29).
    {0xCE, 0x0000080030001400},
    // Turbo ratio limits for 1 to 8 active cores: 28, 28, 26, 26, then 24.
    {0x1AD, 0x181818181A1A1C1C},
    // VR current configuration: 50 A limit in 1/8 A (bits 11-0).
    {0x601, 0x0000000000000190},
    // Package power limits: PL1 6 W enabled with time window 0xA, PL2 10 W enabled (1/8 W units).
    {0x610, 0x0000805000148030},
    // Package power SKU: the module takes bits 3-0 as the power-unit exponent (3: 1/8 W) and bits
    // 19-16 as the time unit.
    {0x614, 0x00000000000A0003},
};

struct DefaultCpuidLeaf {
  uint32_t leaf;
  uint32_t eax, ebx, ecx, edx;
};

inline constexpr DefaultCpuidLeaf DefaultCpuidLeaves[] = {
    // Highest standard leaf 0x18, "GenuineIntel".
    {0x00000000, 0x00000018, 0x756E6547, 0x6C65746E, 0x49656E69},
    // Signature 0x706A8 (the microcode lookup compares all of EAX); 4 logical processors, 64-byte
    // cache lines; ECX with SSE4.2, MOVBE, POPCNT, AES (bit 25, copied into the power HOB), XSAVE
    // and RDRAND; EDX with FPU, PAE, MTRR (bit 12), PAT, SSE2 and the usual rest.
    {0x00000001, 0x000706A8, 0x00040800, 0x47D8E3BF, 0xBFEBFBFF},
    {0x80000000, 0x80000008, 0x00000000, 0x00000000, 0x00000000},
    // LAHF in 64-bit mode, PREFETCHW; NX, RDTSCP, Intel 64.
    {0x80000001, 0x00000000, 0x00000000, 0x00000101, 0x28100800},
    // 39 physical and 48 linear address bits: the width of the variable MTRR masks.
    {0x80000008, 0x00003027, 0x00000000, 0x00000000, 0x00000000},
};

}  // namespace platform
