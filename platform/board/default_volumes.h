// The default board's flash: one firmware volume that holds this module's own file, the graphics
// data file and the boot logo (default_logo.h), with erased room behind them for the files a board
// adds.
#pragma once

#include <cstdint>
#include <span>

#include "platform/board/board_description.h"

namespace platform {

// Name of the module's own PEIM file in the default volume, and the name its user-interface
// section gives it. The file holds the module's PE32 image (platform/board/module_image.h), its
// PEI dependency expression and that name; scripts/ffs_file.py writes the same file for a firmware
// build.
inline constexpr EFI_GUID DefaultModuleFileGuid = MakeGuid("B7D3A1E4-5C62-4F08-9E1A-3D7C5B2F8A61");
inline constexpr const char* DefaultModuleFileName = "PlatformInitPei";

// Size of the default volume: 128 blocks of 4 KiB, room for the module's image (about 150 KiB)
// and the files a board adds beside it.
inline constexpr uint32_t DefaultVolumeSize = 0x80000;

// The module's volume ends 64 KiB below 4 GiB: the top of flash stays free for the reset vector
// and the boot block around it (16 KiB to 64 KiB on these parts), and the volume keeps clear of
// the microcode volume at 0xFFCD0000-0xFFCFFFFF. It may grow down to 0xFFD00000.
inline constexpr uint32_t DefaultVolumeFlashAddress = 0xFFFF0000 - DefaultVolumeSize;

// The module's PEIM file around a PE32 image: the image, the dependency expression and the name
// above, as scripts/ffs_file.py writes it for a firmware build.
BoardFile ModuleFile(std::span<const uint8_t> pe32);

// Sets board.volumes to the default volume and board.moduleVolume to it.
void StoreDefaultVolumes(BoardDescription& board);

}  // namespace platform
