#include "platform/board/firmware_file_form.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "module/pi/guids.h"
#include "platform/board/default_logo.h"
#include "platform/board/input_error.h"

namespace platform {
namespace {

struct FileBytes {
  std::vector<uint8_t> bytes;
  std::string problem;
};

// The whole file, opened without blocking and checked to be a regular file before a byte is
// read, so that a FIFO or a device named by mistake cannot hang the command.
FileBytes ReadWholeFile(const std::string& path, std::string_view what) {
  const auto refuse = [&](std::string_view cause) {
    return FileBytes{{}, fmt::format("{} file '{}': {}", what, VisibleText(path), cause)};
  };
  if (path.find('\0') != std::string::npos) return refuse("a file name cannot hold a NUL byte");
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return refuse(std::strerror(errno));
  FileBytes result;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    result = refuse(std::strerror(errno));
  } else if (!S_ISREG(status.st_mode)) {
    result = refuse("not a regular file");
  } else if (static_cast<uint64_t>(status.st_size) > MaxGraphicsFileBytes) {
    result = refuse(fmt::format("{} bytes, more than the {} one raw section holds", status.st_size,
                                MaxGraphicsFileBytes));
  } else {
    uint8_t buffer[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result = refuse(fmt::format("cannot be read: {}", std::strerror(errno)));
        break;
      }
      if (got == 0) break;
      if (result.bytes.size() + static_cast<size_t>(got) > MaxGraphicsFileBytes) {
        result = refuse(fmt::format("more than the {} bytes one raw section holds", MaxGraphicsFileBytes));
        break;
      }
      result.bytes.insert(result.bytes.end(), buffer, buffer + got);
    }
  }
  ::close(descriptor);
  return result;
}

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
  FileBytes read = ReadWholeFile(std::string(value), what);
  if (!read.problem.empty()) return read.problem;
  BoardFile file{name, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, {}, 0, std::move(read.bytes)}}};
  const auto existing = std::find_if(files.begin(), files.end(), same);
  if (existing != files.end()) {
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
