/*
 * Turns the part of a request that falls in one fixed-range register into a clear mask and an OR
 * mask, one byte per unit. Base, length and row advance together, so repeated calls work through a
 * longer request; a refused call leaves them all as they were.
 */
#include "module/cache/fixed_range.h"

#include "module/cache/mtrr_registers.h"

EFI_STATUS ProgramFixedRange(uint32_t type, uint64_t* base, uint64_t* length, UINTN* lastIndex, uint64_t* clearMask,
                             uint64_t* orMask) {
  // NoFixedRow is all ones, so adding 1 wraps to row 0.
  UINTN row = *lastIndex + 1;
  for (; row < FixedMtrrCount; ++row) {
    const FixedMtrrRow& r = FixedMtrrTable[row];
    if (*base >= r.FirstAddress && *base < r.FirstAddress + uint64_t{FixedMtrrUnits} * r.UnitSize) break;
  }
  if (row == FixedMtrrCount) return EFI_UNSUPPORTED;

  const FixedMtrrRow& r = FixedMtrrTable[row];
  const uint64_t offset = *base - r.FirstAddress;
  if (offset % r.UnitSize != 0) return EFI_UNSUPPORTED;
  const uint64_t left = offset / r.UnitSize;

  uint64_t right = 0;
  uint64_t part = (FixedMtrrUnits - left) * r.UnitSize;
  if (*length < part) {
    if (*length % r.UnitSize != 0) return EFI_UNSUPPORTED;
    right = FixedMtrrUnits - left - *length / r.UnitSize;
    part = *length;
  }

  uint64_t clear = ~uint64_t{0};
  uint64_t bits = uint64_t{type} * 0x0101010101010101ull;
  // With left 2 and right 3, the two shifts leave clear at 0x000000FFFFFF0000, which is bytes 2 to
  // 4.
  if (left != 0) {
    clear &= clear << (8 * left);
    bits &= bits << (8 * left);
  }
  if (right != 0) {
    clear &= clear >> (8 * right);
    bits &= bits >> (8 * right);
  }

  *base += part;
  *length -= part;
  *lastIndex = row;
  *clearMask = clear;
  *orMask = bits;
  return EFI_SUCCESS;
}
