#include "module/board/lpc_decodes.h"

#include "module/core/hw_access.h"

namespace {

constexpr uint64_t LpcRegister(uint32_t reg) { return PciAddress(0, 31, 0, reg); }

// The serial fields: COMA (bits 0-2) to code 0 (0x3F8), COMB (bits 4-6) to code 7 (0x3E8).
constexpr uint16_t SerialDecodeKeep = 0xFF88;
constexpr uint16_t SerialDecodeSet = 0x0070;
constexpr uint16_t SerialEnables = 0x0003;  // COMA and COMB

// The parallel field (bits 8-9) takes the index of the base in this list.
constexpr uint16_t ParallelBases[] = {0x378, 0x278, 0x3BC};
constexpr uint16_t ParallelDecodeKeep = 0xFCFF;
constexpr unsigned ParallelDecodeShift = 8;
constexpr uint16_t ParallelEnable = 0x0004;

constexpr uint32_t GenericRangeBaseField = 0xFFFC;
constexpr uint32_t GenericRangeMaskField = 0xFFFC;
constexpr unsigned GenericRangeMaskShift = 16;
constexpr uint32_t GenericRangeMinimumSize = 4;

constexpr uint32_t RoundUpToPowerOfTwo(uint32_t value) {
  uint32_t power = 1;
  while (power < value) power <<= 1;
  return power;
}

// The decode field and enable writes, in the order the bridge and its copy are programmed.
void ProgramFixedDecode(uint16_t keep, uint16_t set, uint16_t enables) {
  PciPortWrite16(LpcRegister(LpcIoDecodeRegister),
                 static_cast<uint16_t>((PciPortRead16(LpcRegister(LpcIoDecodeRegister)) & keep) | set));
  MemWrite16(LpcIoDecodeMirror, static_cast<uint16_t>((MemRead16(LpcIoDecodeMirror) & keep) | set));
  PciPortWrite16(LpcRegister(LpcDecodeEnablesRegister),
                 static_cast<uint16_t>(PciPortRead16(LpcRegister(LpcDecodeEnablesRegister)) | enables));
  MemWrite16(LpcDecodeEnablesMirror, static_cast<uint16_t>(MemRead16(LpcDecodeEnablesMirror) | enables));
}

}  // namespace

EFI_STATUS OpenLpcGenericRange(uint16_t base, uint32_t size) {
  if (size > SerialGenericRangeSize) return EFI_UNSUPPORTED;
  if (size == 0) return EFI_INVALID_PARAMETER;
  if (size < GenericRangeMinimumSize) size = GenericRangeMinimumSize;

  // A range that another device's firmware opened is never taken over; one that already holds
  // this base is rewritten, so a second serial port reuses the first one's range.
  uint32_t index = LpcGenericRangeCount;
  for (uint32_t i = 0; i < LpcGenericRangeCount && index == LpcGenericRangeCount; ++i) {
    const uint32_t current = PciPortRead32(LpcRegister(LpcGenericRangeRegister + 4 * i));
    if ((current & LpcGenericRangeEnable) == 0 || (current & GenericRangeBaseField) == base) index = i;
  }
  if (index == LpcGenericRangeCount) return EFI_OUT_OF_RESOURCES;

  const uint32_t mask = RoundUpToPowerOfTwo(size) - 1;
  const uint32_t value =
      (base & ~mask) | ((mask & GenericRangeMaskField) << GenericRangeMaskShift) | LpcGenericRangeEnable;
  PciPortWrite32(LpcRegister(LpcGenericRangeRegister + 4 * index), value);
  MemWrite32(LpcGenericRangeMirror + 4 * index, value);
  return EFI_SUCCESS;
}

EFI_STATUS EnableLpcDecode(uint16_t base, uint8_t kind) {
  if (kind == LpcDeviceSerialPort) {
    // 0x3F8 and 0x3E8 have fixed decodes; 0x2F8 and 0x2E8 are served by the generic range. Both
    // fields are set whichever base was asked for, so either port may sit at any of the four. A
    // full set of generic ranges leaves the fixed decodes to be opened all the same.
    (void)OpenLpcGenericRange(SerialGenericRangeBase, SerialGenericRangeSize);
    ProgramFixedDecode(SerialDecodeKeep, SerialDecodeSet, SerialEnables);
    return EFI_SUCCESS;
  }
  if (kind == LpcDeviceParallelPort) {
    for (uint16_t index = 0; index < sizeof(ParallelBases) / sizeof(ParallelBases[0]); ++index) {
      if (ParallelBases[index] != base) continue;
      ProgramFixedDecode(ParallelDecodeKeep, static_cast<uint16_t>(index << ParallelDecodeShift), ParallelEnable);
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}
