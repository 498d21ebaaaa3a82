/*
 * Translates a shape into the CPUID leaves and MSRs that describe MTRR support, and defines the
 * MTRR registers whatever the shape reports.
 */
#include "mtrr_machine.h"

#include "module/cache/mtrr_registers.h"

namespace mtrr_check {

MtrrMachine::MtrrMachine(const MtrrMachineShape& shape) {
  machine_.SetCpuid(1, 0, 0, 0, shape.mtrrFeature ? 1u << 12 : 0);
  // Without the address size leaf, the highest extended leaf reported stays below 0x80000008.
  machine_.SetCpuid(0x80000000, shape.addressSizeLeaf ? 0x80000008 : 0x80000004, 0, 0, 0);
  if (shape.addressSizeLeaf) machine_.SetCpuid(0x80000008, 0x3000 | shape.width, 0, 0, 0);
  machine_.SetMsr(MtrrCapabilityMsr, (shape.fixedRanges ? MtrrCapabilityFixedRanges : 0) | shape.vcnt);
  machine_.SetMsr(MtrrDefaultTypeMsr, 0);
  for (const FixedMtrrRow& row : FixedMtrrTable) machine_.SetMsr(row.Msr, 0);
  for (uint32_t i = 0; i < MaxVariableMtrrs; ++i) {
    machine_.SetMsr(VariableBaseMsr(i), 0);
    machine_.SetMsr(VariableMaskMsr(i), 0);
  }
}

}  // namespace mtrr_check
