#include "platform/board/default_volumes.h"

#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/board/default_logo.h"

namespace platform {
namespace {

// The module runs from the image the host linked, not from these bytes; the PE32 section only
// has to look like an image's start to a tool that opens the volume ("MZ", and e_lfanew at 0x3C
// pointing past the DOS header).
std::vector<uint8_t> PlaceholderImage() {
  std::vector<uint8_t> bytes(0x80, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x40;
  return bytes;
}

}  // namespace

void StoreDefaultVolumes(BoardDescription& board) {
  BoardFile module;
  module.name = DefaultModuleFileGuid;
  module.type = EFI_FV_FILETYPE_PEIM;
  module.sections.push_back({EFI_SECTION_PE32, {}, 0, PlaceholderImage()});

  BoardVolume volume;
  volume.size = DefaultVolumeSize;
  volume.files.push_back(std::move(module));
  // The graphics policy reads both from the module's own volume, each from one raw section.
  volume.files.push_back({DefaultGraphicsDataFileGuid, EFI_FV_FILETYPE_FREEFORM,
                          {{EFI_SECTION_RAW, {}, 0, DefaultGraphicsData()}}});
  volume.files.push_back({LogoBmpFileGuid, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, {}, 0, DefaultLogoBmp()}}});
  board.volumes = {std::move(volume)};
  board.moduleVolume = 0;
}

}  // namespace platform
