// The SMM set-up module's SMRAM descriptor HOB (GUID 6DADF1D1-D4CC-4910-BB6E-82B1FD80FF3D),
// published before this module runs: a 32-bit descriptor count, 4 bytes of padding that align the
// descriptors, then one 32-byte descriptor per SMRAM region (physical start, processor start,
// size, state; 64 bits each), the PI layout of an SMRAM descriptor block.
// Chosen: the count field says what the board says it says (BoardDescription::Smram::claimedCount),
// so that a HOB whose count disagrees with its length can be booted; otherwise it is the number
// of descriptors.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

// Region states of the PI SMRAM descriptor.
inline constexpr uint64_t SmramOpen = 0x01;
inline constexpr uint64_t SmramClosed = 0x02;
inline constexpr uint64_t SmramLocked = 0x04;
inline constexpr uint64_t SmramCacheable = 0x08;
inline constexpr uint64_t SmramAllocated = 0x10;

inline constexpr uint32_t SmramDescriptorBytes = 32;
// As many as one GUID HOB holds after the count and its padding (the core rounds HOBs to 8 bytes).
inline constexpr uint32_t MaxSmramDescriptors = (0xFFF8 - 24 - 8) / SmramDescriptorBytes;

// The HOB's data bytes (everything after its GUID-extension header).
std::vector<uint8_t> SmramDescriptorHobData(const BoardDescription::Smram& smram);

// Appends the HOB to the core's list; nullptr when the list has no room for it.
EFI_HOB_GUID_TYPE* PublishSmramDescriptors(PeiCore& core, const BoardDescription::Smram& smram);

}  // namespace platform
