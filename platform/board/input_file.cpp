/*
 * Opens a path, checks it and reads it to the end into a string, throwing through one local helper
 * on any failure. The checks after the open use the descriptor rather than the path, so they
 * describe the same file that is then read.
 */
#include "platform/board/input_file.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/board/input_error.h"

namespace platform {
namespace {

// Closes the file on every way out of the reader.
class OpenFile {
 public:
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { ::close(descriptor_); }
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

std::string ReadInputFile(const std::string& path, std::string_view what, size_t limit, std::string_view limitText) {
  auto refuse = [&](std::string_view cause) { throw InputError(fmt::format("{} '{}': {}", what, VisibleText(path), cause)); };
  // c_str() would end at the NUL, and open would then take a shorter name than the caller gave.
  if (path.find('\0') != std::string::npos) refuse("a file name cannot hold a NUL byte");
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) refuse(std::strerror(errno));
  // Made only after a failed open has been ruled out, so the destructor has a real descriptor to
  // close when a later refuse throws.
  const OpenFile file(descriptor);
  struct stat status {};
  if (::fstat(file.Descriptor(), &status) != 0) refuse(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) refuse("not a regular file");
  if (static_cast<uint64_t>(status.st_size) > limit)
    refuse(fmt::format("{} bytes, more than {}", status.st_size, limitText));

  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.Descriptor(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) refuse(fmt::format("cannot be read: {}", std::strerror(errno)));
    if (got == 0) return bytes;
    // Tested before the append, so bytes never outgrows limit; exactly limit bytes still pass.
    if (bytes.size() + static_cast<size_t>(got) > limit) refuse(fmt::format("more than {}", limitText));
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace platform
