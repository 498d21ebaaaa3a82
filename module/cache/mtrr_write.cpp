/*
 * Copies image values straight into the MSRs, fixed ranges in table order and each variable pair
 * as base, then mask.
 */
#include "module/cache/mtrr_write.h"

#include "module/cache/mtrr_capability.h"
#include "module/core/hw_access.h"

void WriteFixedMtrrs(const MtrrImage* image) {
  for (UINTN i = 0; i < FixedMtrrCount; ++i) WriteMsr(FixedMtrrTable[i].Msr, image->Fixed[i]);
}

void WriteVariableMtrrs(const VariableMtrrPair* variable) {
  // Pairs past this count stay unwritten.
  const UINTN count = VariableMtrrCount();
  for (UINTN i = 0; i < count; ++i) {
    WriteMsr(VariableBaseMsr(i), variable[i].Base);
    WriteMsr(VariableMaskMsr(i), variable[i].Mask);
  }
}
