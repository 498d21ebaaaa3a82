// What boots of one board can share: the parts a boot builds from the board alone and never
// changes. A sweep boots one board thousands of times with other variables; made once and handed to
// each of those boots through BootOptions::preparation, it spares every boot the build of the
// flash volumes. Each boot still gets a copy of its own (see KeptVolumeImage), so a prepared boot
// reports exactly what an unprepared one does and leaves nothing behind for the next.
#pragma once

#include <vector>

#include "platform/board/board_description.h"
#include "platform/firmware/flash_volumes.h"

namespace platform {

class BootPreparation {
 public:
  // Throws InputError for volumes that Boot would refuse, with the same message.
  explicit BootPreparation(const BoardDescription& board);

  // Whether the board has the volumes and microcode that this preparation was made from: the
  // only parts of a board it holds.
  bool Fits(const BoardDescription& board) const;
  // This boot's copy of the volumes.
  FlashVolumes Flash() const { return flash_.Copy(); }

 private:
  std::vector<BoardVolume> volumes_;
  bool microcodeVolume_ = false;
  std::vector<MicrocodeUpdate> microcodeUpdates_;
  KeptFlashVolumes flash_;
};

}  // namespace platform
