// The recovery module's RecoveryFixupHob (524ED3CA-B250-49F5-94D9-A2BAFFC70E14), published before
// this module runs.
//
// Covers: the five range entries at data offset 0x7CC (word 0 with enable bits 0 and 1, word 1) as
// the board chooses them. Left out: everything else the recovery module keeps in the HOB; those
// bytes are zeros. Chosen: the data ends right after the fifth entry (0x7F4 bytes).
#pragma once

#include <array>
#include <optional>

#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

inline constexpr uint32_t RecoveryRangeTableOffset = 0x7CC;
inline constexpr uint32_t RecoveryFixupDataSize = RecoveryRangeTableOffset + 5 * 8;

// The HOB, or null when the PEI core cannot make it.
EFI_HOB_GUID_TYPE* PublishRecoveryFixupHob(PeiCore& core, const std::array<BoardDescription::RecoveryRange, 5>& ranges);

// The five entries as a HOB of that name holds them now; nullopt without such a HOB or with one too
// short for the table.
std::optional<std::array<BoardDescription::RecoveryRange, 5>> ReadRecoveryRanges(const EFI_HOB_GUID_TYPE* hob);

}  // namespace platform
