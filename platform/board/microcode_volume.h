// The board's microcode volume: updates laid out as the processor's loader takes them, in one raw
// FFS file of a firmware volume at the microcode volume's flash address, which the PEI core does
// not dispatch from.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/board/board_description.h"

namespace platform {

// The update's bytes: header, data (a pattern that differs per revision), then the extended
// signature table. Checksums make every dword of the update sum to 0, the extended table's dwords
// sum to 0, and each entry's checksum is the one the update would have under that entry's
// signature and flags; wrongChecksum adds 1 to the header's.
std::vector<uint8_t> MicrocodeUpdateBytes(const MicrocodeUpdate& update);

// The updates back to back, each on a 16-byte boundary (zero bytes between them).
std::vector<uint8_t> MicrocodeFileBody(const std::vector<MicrocodeUpdate>& updates);

// Flash space the microcode volume takes: 0xFFCD0000 up to 0xFFD00000, where the module's volume may
// begin.
inline constexpr uint32_t MicrocodeVolumeSize = 0x30000;

// The volume, at 0xFFCD0000 and unknown to the PEI core. Throws InputError when the updates do not
// fit its size.
BoardVolume MicrocodeVolume(const std::vector<MicrocodeUpdate>& updates);

// Flash address of update `index` in the board's microcode volume (its place in the file, whether or
// not the board has that many updates).
uint32_t MicrocodeUpdateAddress(const std::vector<MicrocodeUpdate>& updates, size_t index);

// What the board's provider answers, with an update named by its index turned into its address.
BoardDescription::MicrocodeProviderAnswer MicrocodeProviderAnswerOf(const BoardDescription& board);

// The board's volumes as the flash holds them: its own, and the microcode volume when it has one.
std::vector<BoardVolume> FlashVolumesOf(const BoardDescription& board);

}  // namespace platform
