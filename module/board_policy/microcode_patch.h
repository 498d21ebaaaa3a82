// The search of the microcode volume in flash for the update that fits the running processor.
#pragma once

#include "module/pi/efi_types.h"

// Flash address of the header of the first update in the microcode file at volumeBase whose
// signature (processor signature or an extended table entry) is the processor's and whose flags
// share a bit with its platform, or 0. The volume is read through the memory operations of the
// hardware layer only, and never past the length its header gives: a file, update or extended
// table that would reach past the volume ends the search with no patch.
uint32_t FindMicrocodePatchIn(uint32_t volumeBase);

// The search of the board's microcode volume at MicrocodeVolumeAddress.
uint32_t FindMicrocodePatch();

// Bytes an update takes in flash: its total size, or the first format's fixed size when its data
// size is 0.
uint32_t MicrocodeUpdateSize(uint32_t update);
