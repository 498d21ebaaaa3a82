#include "module/cache/mtrr_capability.h"

#include "module/cache/mtrr_registers.h"
#include "module/core/hw_access.h"

namespace {

constexpr uint32_t CpuidFeatures = 1;
constexpr uint32_t CpuidFeatureMtrr = 1u << 12;  // EDX
constexpr uint32_t CpuidHighestExtended = 0x80000000;
constexpr uint32_t CpuidAddressSizes = 0x80000008;
// Processors without the address-size leaf decode 36 physical address bits.
constexpr unsigned DefaultPhysicalWidth = 36;

}  // namespace

BOOLEAN MtrrsSupported() {
  uint32_t edx = 0;
  Cpuid(CpuidFeatures, nullptr, nullptr, nullptr, &edx);
  if ((edx & CpuidFeatureMtrr) == 0) return FALSE;
  const uint64_t capability = ReadMsr(MtrrCapabilityMsr);
  return (capability & MtrrCapabilityFixedRanges) != 0 && (capability & MtrrCapabilityVariableCount) != 0 ? TRUE
                                                                                                          : FALSE;
}

UINTN VariableMtrrCount() {
  const UINTN count = static_cast<UINTN>(ReadMsr(MtrrCapabilityMsr) & MtrrCapabilityVariableCount);
  return count < MaxVariableMtrrs ? count : MaxVariableMtrrs;
}

AddressMasks ComputeAddressMasks() {
  uint32_t highest = 0;
  Cpuid(CpuidHighestExtended, &highest, nullptr, nullptr, nullptr);
  unsigned width = DefaultPhysicalWidth;
  if (highest >= CpuidAddressSizes) {
    uint32_t sizes = 0;
    Cpuid(CpuidAddressSizes, &sizes, nullptr, nullptr, nullptr);
    width = sizes & 0xFF;
  }
  // A width of 0 describes no address space at all. The architecture caps the physical address
  // at 52 bits, so a larger report (a broken or badly emulated leaf) is taken as that cap: the
  // top of the space then stays far below 2^64, and no walk over it can wrap.
  if (width == 0) width = DefaultPhysicalWidth;
  if (width > MaxPhysicalWidth) width = MaxPhysicalWidth;
  const uint64_t validBits = (uint64_t{1} << width) - 1;
  return AddressMasks{width, validBits, validBits & ~uint64_t{0xFFF}};
}
