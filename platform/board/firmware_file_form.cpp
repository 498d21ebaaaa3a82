#include "platform/board/firmware_file_form.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "module/pi/guids.h"
#include "platform/board/default_logo.h"
#include "platform/board/input_error.h"
#include "platform/board/input_file.h"

namespace platform {
namespace {

std::optional<std::string> PlaceFile(BoardDescription& board, const EFI_GUID& name, std::string_view value,
                                     std::string_view what) {
  if (board.moduleVolume >= board.volumes.size())
    return fmt::format("the board has no module volume to hold the {} file", what);
  std::vector<BoardFile>& files = board.volumes[board.moduleVolume].files;
  const auto same = [&](const BoardFile& file) { return std::memcmp(&file.name, &name, sizeof(EFI_GUID)) == 0; };
  if (value == "none") {
    std::erase_if(files, same);
    return std::nullopt;
  }
  std::string bytes;
  try {
    bytes = ReadInputFile(std::string(value), fmt::format("{} file", what), MaxGraphicsFileBytes,
                          fmt::format("the {} one raw section holds", MaxGraphicsFileBytes));
  } catch (const InputError& error) {
    return error.what();
  }
  BoardFile file{name, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, {}, 0, {bytes.begin(), bytes.end()}}}};
  const auto existing = std::find_if(files.begin(), files.end(), same);
  if (existing != files.end()) {
    // Only the content changes: a file the board stores compressed stays so.
    file.lzma = existing->lzma;
    *existing = std::move(file);
  } else {
    files.push_back(std::move(file));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ApplyLogoFile(BoardDescription& board, std::string_view value) {
  return PlaceFile(board, LogoBmpFileGuid, value, "logo");
}

std::optional<std::string> ApplyGraphicsDataFile(BoardDescription& board, std::string_view value) {
  return PlaceFile(board, DefaultGraphicsDataFileGuid, value, "graphics data");
}

}  // namespace platform
