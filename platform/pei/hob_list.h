// The HOB list the PEI core hands on to later phases: the phase hand-off table first, the
// end-of-list HOB last, every new HOB appended just before the end HOB with the length asked for
// rounded up to a multiple of 8, as the PI rules ask of every HOB. The list lives in a fixed
// region of permanent memory; a HOB that does not fit fails.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/hob.h"

namespace platform {

class HobList {
 public:
  // Byte written over the body of every new HOB: whoever creates a HOB fills what it relies on.
  static constexpr uint8_t NewHobFill = 0xAF;
  static constexpr uint32_t HandoffTableVersion = 9;
  static constexpr uint32_t HobAlignment = 8;
  // The longest HOB a 16-bit length of a multiple of 8 can describe.
  static constexpr uint32_t MaxHobLength = 0xFFF8;

  // Lays out the PHIT HOB and the end HOB at base; capacity covers both and every later HOB.
  HobList(uint8_t* base, uint32_t capacity, EFI_BOOT_MODE bootMode);

  // EFI_INVALID_PARAMETER for a length shorter than the generic header or one that rounds past
  // MaxHobLength, an end-of-list type or a null result pointer; EFI_OUT_OF_RESOURCES when the list
  // would outgrow its region. The HOB's header holds the rounded length.
  EFI_STATUS Create(uint16_t type, uint16_t length, void** hob);

  EFI_HOB_HANDOFF_INFO_TABLE* HandoffTable() const { return reinterpret_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(base_); }
  // Every HOB from the PHIT up to, not including, the end HOB; a walk stops early at a HOB
  // whose length cannot be stepped over.
  std::vector<const EFI_HOB_GENERIC_HEADER*> Hobs() const;
  uint32_t UsedBytes() const { return endOffset_ + sizeof(EFI_HOB_GENERIC_HEADER); }
  uint32_t Capacity() const { return capacity_; }

  void SetBootMode(EFI_BOOT_MODE mode) { HandoffTable()->BootMode = mode; }
  // Memory the PHIT describes; the core keeps it current as memory is handed out.
  void DescribeMemory(uint64_t bottom, uint64_t top, uint64_t freeBottom, uint64_t freeTop);

 private:
  void WriteEndHob();

  uint8_t* base_;
  uint32_t capacity_;
  uint32_t endOffset_ = 0;
};

}  // namespace platform
