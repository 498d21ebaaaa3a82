// The file of a loaded module image as the board's volume is to carry it, in place of the module's
// own: a firmware file as it was given (its name, type and sections; the volume writes the header
// again, to the same bytes), or a bare PE32 image wrapped as the module's PEIM file is
// (platform/board/default_volumes.h: the module's file name, its dependency expression and its
// user-interface name, what scripts/ffs_file.py writes). Chosen: a firmware file whose header the
// volume would write otherwise is refused rather than changed, so that the flash holds the very
// file given: its attributes must be FFS_ATTRIB_CHECKSUM alone (no data alignment, no fixed
// checksum) and its state that of a finished file on flash that erases to ones (0xF8).
#pragma once

#include "platform/board/board_description.h"
#include "platform/image/pe32_loader.h"

namespace platform {

// Throws InputError naming the image's file for a firmware file the volume cannot carry as given.
BoardFile ModuleFileOf(const Pe32Image& image);

// Puts that file where the module's file is: in place of the first PEIM of the board's module
// volume (the file the PEI core dispatches the module from), or first in it when it holds none.
// Throws InputError when the board has no module volume.
void PlaceModuleFile(BoardDescription& board, const Pe32Image& image);

}  // namespace platform
