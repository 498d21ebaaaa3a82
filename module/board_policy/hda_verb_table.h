// The board's verb table for its audio codec, put together from the board's verb parts and handed
// to the silicon code's HDA initialisation in PchHdaBlock in place of the Setup-driven list.
#pragma once

#include <cstddef>

#include "module/pi/efi_types.h"
#include "module/pi/hda_verb_table.h"
#include "module/pi/policy_table.h"

// One part of the table: the codec it is meant for and its verbs (none when Verbs is null).
struct VerbPart {
  uint32_t CodecId;  // vendor ID in bits 16-31, device ID in bits 0-15
  const uint32_t* Verbs;
  uint32_t VerbCount;
};
static_assert(sizeof(VerbPart) == 12);

inline constexpr uint32_t BoardVerbPartCount = 5;

struct VerbPartList {
  VerbPart* Parts;
  uint32_t PartCount;
  uint8_t Reserved[12];
};
static_assert(sizeof(VerbPartList) == 20);

// The header of a table and where its verbs are, before they are laid behind the header.
struct VerbTableDescriptor {
  VerbTableHeader Header;
  uint32_t* Verbs;
};
static_assert(sizeof(VerbTableDescriptor) == 12);

// The parts for this board, in pool memory: the main part by the microphone strap pad, the
// speaker part, and the optional parts of board settings 0x673 and 0x613 when they read 0 (a read
// that fails leaves its part out). EFI_OUT_OF_RESOURCES without pool; BoardSettingPpi's
// EFI_NOT_FOUND when it is missing, with no list.
[[nodiscard]] EFI_STATUS SelectBoardVerbParts(VerbPartList** list);

// One descriptor whose verbs are those of the parts in order; *count is 1. The parts' error, or
// EFI_OUT_OF_RESOURCES, leaves *descriptor null and *count 0.
[[nodiscard]] EFI_STATUS BuildBoardVerbTable(VerbTableDescriptor** descriptor, UINTN* count);

// Replaces PchHdaBlock's list with the board's one table. Without the block, the parts or memory
// for any buffer, the block keeps the list the Setup-driven update gave it.
void InstallHdaVerbTable(PolicyTable* postMemTable);
