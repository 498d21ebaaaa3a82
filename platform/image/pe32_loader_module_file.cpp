#include "platform/image/pe32_loader_module_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "module/pi/firmware_volume.h"
#include "platform/board/default_volumes.h"
#include "platform/board/input_error.h"
#include "platform/firmware/firmware_volume_image.h"

namespace platform {

BoardFile ModuleFileOf(const Pe32Image& image) {
  if (!image.fromFirmwareFile) return ModuleFile(image.bytes);
  EFI_FFS_FILE_HEADER header;
  std::memcpy(&header, image.firmwareFile.data(), sizeof(header));
  const std::string name = VisibleText(image.fileName);
  if (header.Attributes != BuiltFileAttributes)
    throw InputError(fmt::format("{}: its attributes {:#04x} are not the {:#04x} (data checksum) of the files the board's "
                                 "volume writes, so the flash would not hold this file as given",
                                 name, header.Attributes, BuiltFileAttributes));
  if (header.State != BuiltFileState)
    throw InputError(fmt::format("{}: its state {:#04x} is not the {:#04x} of the finished files the board's volume writes, "
                                 "so the flash would not hold this file as given",
                                 name, header.State, BuiltFileState));
  BoardFile file;
  file.name = header.Name;
  file.type = header.Type;
  file.rawBody.assign(image.firmwareFile.begin() + sizeof(header), image.firmwareFile.end());
  return file;
}

void PlaceModuleFile(BoardDescription& board, const Pe32Image& image) {
  if (board.moduleVolume >= board.volumes.size())
    throw InputError(fmt::format("{}: the board has no module volume to hold the module's file", VisibleText(image.fileName)));
  BoardFile file = ModuleFileOf(image);
  std::vector<BoardFile>& files = board.volumes[board.moduleVolume].files;
  const auto peim = std::find_if(files.begin(), files.end(), [](const BoardFile& f) { return f.type == EFI_FV_FILETYPE_PEIM; });
  if (peim != files.end())
    *peim = std::move(file);
  else
    files.insert(files.begin(), std::move(file));
}

}  // namespace platform
